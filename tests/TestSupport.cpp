/*
 * Supplies the tests with scratch folders, child processes, file and PNG readers and a backend fed
 * by script. To start the program, StartedProgram prepares its arguments, environment and output
 * files, then lets a ForkedChild fork and exec; its Finish waits for the child before it reads
 * those files back. RunHeadless and Runs::Record build on such runs and read the files they leave.
 * The process environment is shared state: OwnUserFolders points the user folders at scratch space
 * for the whole test run, and started programs inherit that unless their set-up changes it.
 */
#include "tests/TestSupport.h"

#include <fcntl.h>
#include <grp.h>
#include <png.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <list>
#include <sstream>
#include <system_error>
#include <thread>
#include <utility>

#include "files/UniqueFd.h"
#include "messages/Result.h"
#include "runner/Screenshots.h"

// POSIX leaves it to the program to declare this variable.
extern char** environ;

// Compares the first kImageArrayBytes raw bytes, so both buffers must hold at least that many.
bool SameImage(const ImageArray& a, const ImageArray& b) {
    return std::memcmp(a.words.data(), b.words.data(), kImageArrayBytes) == 0;
}

// Captures the screen from (x, y) to (x + 10, y + 25) and compares the bytes, so `image` should
// come from a capture of the same extent.
bool GameTest::Shows(const ImageArray& image, float x, float y) {
    ImageArray here;
    Capture(x, y, x + 10, y + 25, here);
    return SameImage(here, image);
}

// Both ends are included: left 0 and right 9 on a single row look at 10 pixels. A right below
// left, or a bottom below top, counts nothing.
int GameTest::CountColour(int colour, int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y <= bottom; ++y)
        for (int x = left; x <= right; ++x) n += screen().Pixel(x, y) == colour;
    return n;
}

// Only queues the keys; they reach the game's buffer at the next PumpEvents or AwaitInput.
void ObservingBackend::Type(const std::vector<KeyText>& keys) {
    arriving_.insert(arriving_.end(), keys.begin(), keys.end());
}

// Hands the keys over in the order they were typed, then empties the queue so that none arrives
// twice.
void ObservingBackend::PumpEvents(KeyBuffer& keys) {
    for (const KeyText& key : arriving_) keys.Push(key);
    arriving_.clear();
}

void ObservingBackend::Pause(double iterations) {
    // The hook runs before the pause is recorded, so it sees only the earlier ones, and a pause
    // whose hook throws is not recorded.
    if (onPause) onPause(iterations);
    pauses_.push_back(iterations);
}

void ObservingBackend::AwaitInput(KeyBuffer& keys) {
    ++awaits_;
    if (onAwait) onAwait();
    // The hook was the last chance to type something. With nothing queued the wait could never
    // end, so the run is stopped instead of hanging the test.
    if (arriving_.empty()) throw RunStop{false};
    PumpEvents(keys);
}

std::optional<User> Nobody() {
    // The entry points into storage owned by the C library, so the two ids are copied out. A
    // system without this account gives nullopt.
    const passwd* entry = ::getpwnam("nobody");
    if (!entry) return std::nullopt;
    return User{entry->pw_uid, entry->pw_gid};
}

bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit) {
    constexpr auto kPollInterval = std::chrono::milliseconds(10);
    const auto giveUp = std::chrono::steady_clock::now() + limit;
    // The condition is tried before the clock, so one that already holds succeeds even with a
    // limit of zero. The steady clock keeps changes of the system time out of the wait.
    while (!ready()) {
        if (std::chrono::steady_clock::now() > giveUp) return false;
        std::this_thread::sleep_for(kPollInterval);
    }
    return true;
}

bool AwaitSignalTaken(pid_t pid, int signal) {
    // A signal sent to a process waits in its shared set, a hexadecimal mask
    // whose bit n - 1 stands for signal n; a process that is gone has none.
    const std::string status = "/proc/" + std::to_string(pid) + "/status";
    // SIGTERM is 15 on Linux, so its bit is 1 << 14, or 4000 in the mask's hexadecimal.
    const std::uint64_t bit = std::uint64_t{1} << (signal - 1);
    return WaitFor([&] {
        std::ifstream in(status);
        std::string line;
        while (std::getline(in, line)) {
            // The label takes 7 characters, and strtoull skips the whitespace after it. A clear
            // bit means the signal is no longer waiting.
            if (line.starts_with("ShdPnd:")) return (std::strtoull(line.c_str() + 7, nullptr, 16) & bit) == 0;
        }
        // Reached when the status file cannot be opened or has no such line, as for a process that
        // is gone.
        return true;
    });
}

SetVariable::SetVariable(std::string name, const std::string& value) : name_(std::move(name)) {
    // The old value is saved before it is overwritten. Being optional, it tells a variable that
    // was unset from one that was set to nothing.
    if (const char* before = std::getenv(name_.c_str())) before_ = before;
    ::setenv(name_.c_str(), value.c_str(), 1);
}

SetVariable::~SetVariable() {
    if (before_) {
        ::setenv(name_.c_str(), before_->c_str(), 1);
    } else {
        ::unsetenv(name_.c_str());
    }
}

namespace {

// The game's settings, screenshots and kept runs go into folders of this run of
// the tests, never into the user's own nor those of another run at the same time.
class OwnUserFolders : public ::testing::Environment {
public:
    void SetUp() override {
        folder_.emplace();
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME"}) {
            set_.emplace_back(name, (*folder_ / name).string());
        }
    }
    void TearDown() override {
        // The variables are put back before the folder they point into is removed.
        set_.clear();
        folder_.reset();
    }

private:
    std::optional<ScratchFolder> folder_;
    std::list<SetVariable> set_;  // a list, as a guard cannot move
};

// Initialising this variable registers the environment before main runs the tests. Google Test
// takes ownership of the object, so it must not be deleted here.
[[maybe_unused]] const ::testing::Environment* const kOwnUserFolders =
    ::testing::AddGlobalTestEnvironment(new OwnUserFolders);

}  // namespace

ScratchFolder::ScratchFolder() {
    // mkdtemp writes the chosen name over the six X's in place, so it needs a writable buffer, and
    // the path is taken from it only afterwards.
    std::string pattern = (std::filesystem::temp_directory_path() / "zoklad-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    path_ = pattern;
}

// An empty path marks a folder as given away. exchange guarantees that, whereas a plain move
// leaves the old string unspecified.
ScratchFolder::ScratchFolder(ScratchFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

ScratchFolder::~ScratchFolder() {
    if (path_.empty()) return;
    namespace fs = std::filesystem;
    // A destructor must not throw, so the filesystem calls report here and the clean-up goes as
    // far as it can.
    std::error_code ignored;
    // Opened up from the top down, so that each folder can be read before the
    // walk goes into it; links are left alone, as they may lead out of here.
    for (auto it = fs::recursive_directory_iterator(path_, ignored); it != fs::recursive_directory_iterator();
         it.increment(ignored)) {
        if (!it->is_symlink(ignored)) fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ignored);
    }
    fs::remove_all(path_, ignored);
}

// The tests' own user runs the built program where it lies. Another user may be unable to enter
// that folder, so gets a copy in a scratch folder opened for reading and entering.
ReachableProgram::ReachableProgram(const User& user) : path_(ZOKLAD_EXE) {
    if (user.uid == ::geteuid()) return;
    namespace fs = std::filesystem;
    folder_.emplace();
    const fs::path copy = *folder_ / "zoklad";
    fs::copy_file(ZOKLAD_EXE, copy);
    fs::permissions(folder_->Path(), fs::perms(0755));
    fs::permissions(copy, fs::perms(0755));
    // Handed over last: once the files belong to the other user, setting their modes takes more
    // than ownership.
    folder_->HandOver(user);
    path_ = copy.string();
}

// A file that cannot be opened reads as an empty string, which RunHeadless takes to mean that no
// state was written.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
    // The temporary stream closes at the end of the statement, so the bytes can be read back as
    // soon as this returns.
    std::ofstream(path, std::ios::binary) << bytes;
}

DecodedPng DecodePng(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) {
        ADD_FAILURE() << path << ": " << image.message;
        return {};
    }
    // Set between the two calls: the first has read the header, and the second converts to this
    // format, 3 bytes a pixel. A 640 x 480 picture therefore needs 921600 bytes.
    image.format = PNG_FORMAT_RGB;
    DecodedPng decoded{static_cast<int>(image.width), static_cast<int>(image.height), {}};
    decoded.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);
    // A row stride of 0 tells libpng that the rows follow one another without padding.
    if (!png_image_finish_read(&image, nullptr, decoded.rgb.data(), 0, nullptr)) {
        ADD_FAILURE() << path << ": " << image.message;
        return {};
    }
    return decoded;
}

// Failure to encode marks the test as failed but does not stop it; the caller then gets an empty
// string.
std::string ScreenshotCarrying(std::string_view run) {
    const Result<std::string> png = ScreenshotPng(Screen(), run);
    EXPECT_TRUE(png.ok()) << png.error();
    return png ? *png : std::string();
}

// 0 is zlib's starting value for a new checksum.
std::uint32_t ZlibCrc(std::string_view bytes) {
    return static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
}

// Shows keys as decimal byte values for failure messages. Going through unsigned char makes the
// byte 0xE0 print as 224 and not as a negative number. No keys at all give "[ ]".
std::string KeyBytes(const std::vector<Key>& keys) {
    std::ostringstream out;
    out << "[";
    for (const Key& packed : keys) {
        const KeyText key = packed.Text();
        out << " ";
        for (char c : key) out << static_cast<int>(static_cast<unsigned char>(c)) << (&c == &key.back() ? "" : ".");
    }
    out << " ]";
    return out.str();
}

void ScratchFolder::HandOver(const User& user) const {
    if (user.uid == ::geteuid()) return;
    const auto give = [&](const std::filesystem::path& path) {
        struct stat info {};
        // lstat looks at a link itself and not at its target. Entries the current user does not
        // own are left as they are.
        if (::lstat(path.c_str(), &info) != 0 || info.st_uid != ::geteuid()) return;
        EXPECT_EQ(::lchown(path.c_str(), user.uid, user.gid), 0) << path;
        if (!S_ISLNK(info.st_mode)) {
            // A change of owner may clear the set-user and set-group bits, so the mode is applied
            // again, with the file type masked off. Links are passed over because chmod would
            // follow them.
            EXPECT_EQ(::chmod(path.c_str(), info.st_mode & 07777), 0) << path;
        }
    };
    give(path_);
    for (const auto& entry : std::filesystem::recursive_directory_iterator(path_)) give(entry.path());
}

// The limit applies to each wait for data, not to the whole call, so a writer that keeps sending
// keeps this reading. It returns what it has on silence, at end of file or on a read error.
std::string Drain(int fd, std::chrono::milliseconds limit) {
    std::string read;
    char chunk[65536];
    for (;;) {
        pollfd ready{fd, POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(limit.count())) <= 0) return read;
        const ssize_t got = ::read(fd, chunk, sizeof chunk);
        // EAGAIN and EINTR mean only that there is nothing this time, so the loop goes back to
        // waiting.
        if (got == 0 || (got < 0 && errno != EAGAIN && errno != EINTR)) return read;
        if (got > 0) read.append(chunk, static_cast<std::size_t>(got));
    }
}

namespace {

// The calling process as `user` from here on, with no other groups; as it was
// when there is none or it is the user already.
bool BecomeUser(const std::optional<User>& user) {
    if (!user || (user->uid == ::geteuid() && user->gid == ::getegid())) return true;
    // The order matters: groups and group id must change while the process still has the
    // privilege, which it loses with the user id. Setting the real, effective and saved ids
    // together leaves no old id to return to.
    return ::setgroups(0, nullptr) == 0 && ::setresgid(user->gid, user->gid, user->gid) == 0 &&
           ::setresuid(user->uid, user->uid, user->uid) == 0;
}

}  // namespace

ForkedChild::ForkedChild(const std::optional<User>& user, const std::function<bool()>& work) {
    pid_ = ::fork();
    if (pid_ < 0) {
        ADD_FAILURE() << "fork: " << std::strerror(errno);
        return;
    }
    // The parent leaves here with the child's pid. The child never returns from this constructor:
    // it ends in _exit, which skips exit handlers and does not flush the stdio buffers copied from
    // the parent.
    if (pid_ > 0) return;
    if (!BecomeUser(user)) {
        constexpr char kCannot[] = "the tests' child cannot become the user asked for\n";
        [[maybe_unused]] const ssize_t said = ::write(2, kCannot, sizeof kCannot - 1);
        ::_exit(1);
    }
    ::_exit(work() ? 0 : 1);
}

ForkedChild::ForkedChild(ForkedChild&& other) noexcept : pid_(std::exchange(other.pid_, -1)) {}

ForkedChild& ForkedChild::operator=(ForkedChild&& other) noexcept {
    // Without this test, a move onto itself would kill the very child it should keep.
    if (this != &other) {
        if (pid_ > 0) ::kill(pid_, SIGKILL);
        Finish();
        pid_ = std::exchange(other.pid_, -1);
    }
    return *this;
}

ForkedChild::~ForkedChild() {
    // The sign test matters: after Finish or a move the pid is -1, and kill with -1 would signal
    // every process this user may signal. Finish then reaps the child, so no zombie stays behind.
    if (pid_ > 0) ::kill(pid_, SIGKILL);
    Finish();
}

// Blocks until the child ends and gives its exit status, or -1 if a signal ended it or there is no
// child to wait for. The pid is forgotten afterwards, so a second call gives -1 too.
int ForkedChild::Finish() {
    int raw = 0;
    const bool exited = pid_ > 0 && ::waitpid(pid_, &raw, 0) == pid_ && WIFEXITED(raw);
    pid_ = -1;
    return exited ? WEXITSTATUS(raw) : -1;
}

namespace {

// This process's environment with the set-up's changes.
std::vector<std::string> Environment(const ProgramSetUp& setUp) {
    // Needs an equals sign right after the name, so HOME matches "HOME=/root" but not
    // "HOMEPAGE=x".
    auto named = [](const std::string& entry, const std::string& name) {
        return entry.starts_with(name) && entry.size() > name.size() && entry[name.size()] == '=';
    };
    std::vector<std::string> names = setUp.unset;
    // Variables about to be set are also dropped from the inherited ones, so the child does not
    // get two entries with one name. The cut is at the first equals sign: "A=b=c" gives A.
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

// Makes the null-terminated array that execve takes. The pointers lead into `strings`, which must
// stay alive and unchanged while they are used.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
    std::vector<char*> pointers;
    for (std::string& s : strings) pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// By convention the first argument is the program's own path.
std::vector<std::string> ZokladWith(const std::vector<std::string>& args) {
    std::vector<std::string> argv = {ZOKLAD_EXE};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace

StartedProgram::StartedProgram(const std::vector<std::string>& args, ProgramSetUp setUp)
    : StartedProgram(ZOKLAD_EXE, ZokladWith(args), std::move(setUp)) {}

// The child is the shell, so the status Finish reports is the shell's.
StartedProgram StartedProgram::InShell(const std::string& command, ProgramSetUp setUp) {
    return {"/bin/sh", {"sh", "-c", command}, std::move(setUp)};
}

StartedProgram::StartedProgram(std::string path, std::vector<std::string> argv, ProgramSetUp setUp) {
    // Prepared before the fork, since allocating memory in the child of a process with threads may
    // deadlock. Both string vectors must outlive the arrays of pointers made from them.
    std::vector<std::string> environment = Environment(setUp);
    const std::vector<char*> arguments = Pointers(argv), variables = Pointers(environment);
    // Opened here, before the child becomes another user, in a folder only the
    // tests' own user may enter.
    const UniqueFd in(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    // Close-on-exec keeps this descriptor out of the program, while the copy dup2 makes at 1 lacks
    // that flag and stays open.
    const UniqueFd out(::open((scratch_ / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    const UniqueFd err(::open((scratch_ / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    if (!in || !out || !err) {
        ADD_FAILURE() << "cannot open the standard files of " << path << ": " << std::strerror(errno);
        return;
    }
    // The stop signals start as a shell would start the program: unblocked, and
    // at their defaults but for those the set-up ignores.
    sigset_t none;
    sigemptyset(&none);
    std::vector<std::pair<int, struct sigaction>> stops;
    // An ignored signal stays ignored across exec, so the child sets these explicitly instead of
    // passing on what the test runner was started with.
    for (const int signal : {SIGHUP, SIGINT, SIGTERM}) {
        struct sigaction action {};
        const bool ignored = std::find(setUp.ignored.begin(), setUp.ignored.end(), signal) != setUp.ignored.end();
        action.sa_handler = ignored ? SIG_IGN : SIG_DFL;
        stops.emplace_back(signal, action);
    }
    const std::string cannotStart = "cannot start " + path + "\n";
    // Returns only on failure, as a successful execve replaces the process; ForkedChild turns the
    // false into exit status 1.
    child_ = ForkedChild(setUp.user, [&] {
        // Only what is safe between fork and exec, as the tests have threads.
        if (::dup2(in.get(), 0) < 0 || ::dup2(out.get(), 1) < 0 || ::dup2(err.get(), 2) < 0) return false;
        // Comes after the dup2 calls, so a set-up can also take away a standard file that was just
        // put in place.
        for (const int fd : setUp.closed) ::close(fd);
        ::sigprocmask(SIG_SETMASK, &none, nullptr);
        for (const auto& [signal, action] : stops) ::sigaction(signal, &action, nullptr);
        ::execve(path.c_str(), arguments.data(), variables.data());
        [[maybe_unused]] const ssize_t said = ::write(2, cannotStart.data(), cannotStart.size());
        return false;
    });
}

StartedProgram::StartedProgram(StartedProgram&& other) noexcept
    : scratch_(std::move(other.scratch_)), child_(std::move(other.child_)) {}

// May be called while the program still runs, and then gives what it has written so far.
std::string StartedProgram::Errors() const { return ReadFile(scratch_ / "err"); }

ProgramRun StartedProgram::Finish() {
    ProgramRun run;
    // Waiting comes first: read earlier, the files could lack the program's last words.
    run.status = child_.Finish();
    run.out = ReadFile(scratch_ / "out");
    run.err = ReadFile(scratch_ / "err");
    return run;
}

int OpenFifoForWriting(const std::string& path) {
    int fd = -1;
    WaitFor([&] {
        // Without blocking, opening a FIFO for writing fails with ENXIO until some reader has it
        // open, so that error alone is tried again. Another error, or the time running out, gives
        // -1.
        fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        return fd >= 0 || errno != ENXIO;
    });
    return fd;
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
    // A run that wrote no state is not a failure here, as a test may expect one; the status and
    // stderr then tell the story. Text that is not JSON does fail the test.
    if (!run.stateFile.empty()) {
        try {
            run.state = nlohmann::json::parse(run.stateFile);
        } catch (const nlohmann::json::parse_error& e) {
            ADD_FAILURE() << "the state is not JSON: " << e.what() << "\n" << run.stateFile;
        }
    }
    return run;
}

std::string Runs::Record(const std::string& script, const std::string& name) const {
    const ProgramRun run =
        RunProgram({"--headless", "--keys-file", Write("script.keys", script), "--record", Path(name)});
    // A bad exit status fails the test but does not stop it; what was recorded is still returned.
    EXPECT_EQ(run.status, 0) << run.err;
    return ReadFile(Path(name));
}

// 252 keys in all: Space and Enter on the first line, then 250 times Down on the second.
std::string Toggles() {
    std::string script = "Space Enter\n";
    for (int i = 0; i < 250; ++i) script += "Down ";
    return script + "\n";
}

// Replaces the nth key of a recorded run, counting from 1 across lines; lines starting with # are
// kept and not counted. With n = 2 and "Up", "# x\nSpace Enter\nDown\n" becomes "# x\nSpace
// Up\nDown\n". An n past the last key replaces nothing. Expects lines that end in a newline and
// keys parted by single spaces.
std::string EditKey(const std::string& run, int n, const std::string& with) {
    std::string edited;
    std::size_t start = 0;
    int key = 0;
    while (start < run.size()) {
        std::size_t end = run.find('\n', start);
        std::string line = run.substr(start, end - start);
        start = end + 1;
        if (!line.starts_with("#")) {
            std::string tokens;
            std::size_t at = 0;
            while (at < line.size()) {
                // With no further space, find gives npos, which min brings down to the end of the
                // line.
                const std::size_t space = std::min(line.find(' ', at), line.size());
                std::string token = line.substr(at, space - at);
                at = space + 1;
                if (++key == n) token = with;
                // An empty `with` therefore removes the key instead of replacing it.
                if (token.empty()) continue;
                (tokens += tokens.empty() ? "" : " ") += token;
            }
            line = tokens;
        }
        edited += line + "\n";
    }
    return edited;
}

std::string Process::Fifo(const std::string& name) const {
    const std::string path = In(name);
    // mkfifo fails when the name is already taken, so one folder needs a new name for each FIFO.
    EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
    return path;
}

// Looks at the top level only, and in no particular order, so a test comparing several names must
// not rely on their sequence.
std::vector<std::string> Process::Left() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder_))
        names.push_back(entry.path().filename().string());
    return names;
}
