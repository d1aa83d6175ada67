#include "tests/TestSupport.h"

#include <fcntl.h>
#include <png.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>

#include "runner/UniqueFd.h"

extern char** environ;

bool SameImage(const ImageArray& a, const ImageArray& b) {
    return std::memcmp(a.words.data(), b.words.data(), kImageArrayBytes) == 0;
}

bool GameTest::Shows(const ImageArray& image, float x, float y) {
    ImageArray here;
    Capture(x, y, x + 10, y + 25, here);
    return SameImage(here, image);
}

int GameTest::CountColour(int colour, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) n += screen().Pixel(x, y) == colour;
    return n;
}

void ObservingBackend::Type(const std::vector<KeyText>& keys) {
    arriving_.insert(arriving_.end(), keys.begin(), keys.end());
}

void ObservingBackend::PumpEvents(KeyBuffer& keys) {
    for (const KeyText& key : arriving_) keys.Push(key);
    arriving_.clear();
}

void ObservingBackend::Pause(double iterations) {
    if (onPause) onPause(iterations);
    pauses_.push_back(iterations);
}

void ObservingBackend::AwaitInput(KeyBuffer& keys) {
    ++awaits_;
    if (onAwait) onAwait();
    if (arriving_.empty()) throw RunStop{false};
    PumpEvents(keys);
}

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zoklad-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
}

ScratchFolder::ScratchFolder(ScratchFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

ScratchFolder::~ScratchFolder() {
    if (path_.empty()) return;
    namespace fs = std::filesystem;
    std::error_code ignored;
    // Opened up from the top down, so that each folder can be read before the
    // walk goes into it; links are left alone, as they may lead out of here.
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        if (!it->is_symlink(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

DecodedPng DecodePng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return {};
    }
    image.format = PNG_FORMAT_RGB;
    DecodedPng decoded{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    decoded.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    if (!png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << image.message;
        return {};
    }
    return decoded;
}

namespace {

// This process's environment with the set-up's changes.
std::vector<std::string> Environment(const ProgramSetUp& setUp) {
    auto named = [](const std::string& entry, const std::string& name) {
        return entry.starts_with(name) && entry.size() > name.size() && entry[name.size()] == '=';
    };
    std::vector<std::string> names = setUp.unset;
    for (const std::string& entry : setUp.set) names.push_back(entry.substr(0, entry.find('=')));
    std::vector<std::string> environment;
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        if (std::none_of(names.begin(), names.end(), [&](const std::string& name) { return named(text, name); }))
            environment.push_back(text);
    }
    environment.insert(environment.end(), setUp.set.begin(), setUp.set.end());
    return environment;
}

std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// Writes everything it can; a reader that has gone ends the write quietly,
// with the broken pipe's signal held off this thread.
void Feed(UniqueFd pipe, const std::string& bytes) {
    sigset_t brokenPipe;
    sigemptyset(&brokenPipe);
    sigaddset(&brokenPipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &brokenPipe, nullptr);
    for (std::size_t done = 0; done < bytes.size();) {
        const ssize_t wrote = ::write(pipe.get(), bytes.data() + done, bytes.size() - done);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) break;
        done += static_cast<std::size_t>(wrote);
    }
    const timespec now{};
    sigtimedwait(&brokenPipe, nullptr, &now);
}

}  // namespace

StartedProgram::StartedProgram(const std::vector<std::string>& args, ProgramSetUp setUp)
    : keepsOutput_(setUp.appendOutputTo.empty()) {
    std::vector<std::string> argv = {ZOKLAD_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<std::string> environment = Environment(setUp);
    const std::string out = keepsOutput_ ? (scratch_ / "out").string() : setUp.appendOutputTo;
    const std::string err = (scratch_ / "err").string();
    const int outFlags = O_WRONLY | O_CREAT | (keepsOutput_ ? O_TRUNC : O_APPEND);

    UniqueFd readEnd, writeEnd;
    if (setUp.piped) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) throw std::system_error(errno, std::generic_category(), "pipe2");
        readEnd.reset(ends[0]);
        writeEnd.reset(ends[1]);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (readEnd) {
        posix_spawn_file_actions_adddup2(&actions, readEnd.get(), 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 0, setUp.input.c_str(), O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), outFlags, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    for (const int fd : setUp.closed) posix_spawn_file_actions_addclose(&actions, fd);
    // The stop signals start as a shell would start the program: unblocked, and
    // at their defaults but for those the set-up ignores, which only an ignoring
    // parent can hand down.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
        if (std::find(setUp.ignored.begin(), setUp.ignored.end(), signal) == setUp.ignored.end())
            sigaddset(&defaults, signal);
    }
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::vector<struct sigaction> before(setUp.ignored.size());
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    for (std::size_t i = 0; i < setUp.ignored.size(); ++i) sigaction(setUp.ignored[i], &ignore, &before[i]);
    const int failed =
        posix_spawn(&pid_, ZOKLAD_EXE, &actions, &attributes, Pointers(argv).data(), Pointers(environment).data());
    for (std::size_t i = 0; i < setUp.ignored.size(); ++i) sigaction(setUp.ignored[i], &before[i], nullptr);
    if (failed) {
        ADD_FAILURE() << "cannot start " << ZOKLAD_EXE << ": " << std::strerror(failed);
        pid_ = -1;
    }
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    if (pid_ > 0 && writeEnd) feeder_ = std::thread(Feed, std::move(writeEnd), std::move(*setUp.piped));
}

StartedProgram::StartedProgram(StartedProgram&& other) noexcept
    : scratch_(std::move(other.scratch_)),
      keepsOutput_(other.keepsOutput_),
      pid_(std::exchange(other.pid_, -1)),
      feeder_(std::move(other.feeder_)) {}

StartedProgram::~StartedProgram() {
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    if (pid_ > 0 || feeder_.joinable()) Finish();
}

ProgramRun StartedProgram::Finish() {
    ProgramRun run;
    int raw = 0;
    if (pid_ > 0 && ::waitpid(pid_, &raw, 0) == pid_ && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
    pid_ = -1;
    if (feeder_.joinable()) feeder_.join();
    if (keepsOutput_) run.out = ReadFile(scratch_ / "out");
    run.err = ReadFile(scratch_ / "err");
    return run;
}

int OpenFifoForWriting(const std::string& path) {
    constexpr auto kReaderPatience = std::chrono::seconds(10);
    constexpr auto kPollInterval = std::chrono::milliseconds(5);
    const auto giveUp = std::chrono::steady_clock::now() + kReaderPatience;
    for (;;) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != ENXIO || std::chrono::steady_clock::now() > giveUp) return fd;
        std::this_thread::sleep_for(kPollInterval);
    }
}

HeadlessRun RunHeadless(const std::vector<std::string>& args) {
    const ScratchFolder scratch;
    const std::string state = (scratch / "state.json").string();
    std::vector<std::string> all = {"--headless", "--state", state};
    all.insert(all.end(), args.begin(), args.end());
    const ProgramRun program = RunProgram(all);
    HeadlessRun run;
    run.status = program.status;
    run.stateFile = ReadFile(state);
    run.stderrText = program.err;
    if (!run.stateFile.empty()) {
        try {
            run.state = nlohmann::json::parse(run.stateFile);
        } catch (const nlohmann::json::parse_error& e) {
            ADD_FAILURE() << "the state is not JSON: " << e.what() << "\n" << run.stateFile;
        }
    }
    return run;
}
