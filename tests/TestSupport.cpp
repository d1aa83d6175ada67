#include "tests/TestSupport.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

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

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

HeadlessRun RunHeadless(const std::vector<std::string>& args) {
    const auto dir =
        std::filesystem::temp_directory_path() / (std::string("zoklad-test-") + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    const std::string state = (dir / "state.json").string(), err = (dir / "stderr.txt").string();
    std::string command = Quote(ZOKLAD_EXE) + " --headless --state " + Quote(state);
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + temporary at -O3.
    for (const std::string& a : args) (command += ' ') += Quote(a);
    (command += " 2>") += Quote(err);
    command += " </dev/null";
    HeadlessRun run;
    const int raw = std::system(command.c_str());
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.stateFile = ReadFile(state);
    run.stderrText = ReadFile(err);
    std::filesystem::remove_all(dir);
    if (!run.stateFile.empty()) {
        try {
            run.state = nlohmann::json::parse(run.stateFile);
        } catch (const nlohmann::json::parse_error& e) {
            ADD_FAILURE() << "the state is not JSON: " << e.what() << "\n" << run.stateFile;
        }
    }
    return run;
}

namespace {

constexpr auto kReaderPatience = std::chrono::seconds(10);
constexpr auto kPollInterval = std::chrono::milliseconds(5);

}  // namespace

StartedProgram::StartedProgram(const std::vector<std::string>& args, const ProgramSetUp& setUp) {
    static int started = 0;
    errFile_ = (std::filesystem::temp_directory_path() /
                ("zoklad-stderr-" + std::to_string(::getpid()) + "-" + std::to_string(++started)))
                   .string();
    std::vector<std::string> words{ZOKLAD_EXE};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    std::vector<std::string> set = setUp.set;
    pid_ = fork();
    if (pid_ != 0) {
        if (pid_ < 0) ADD_FAILURE() << "cannot start " << ZOKLAD_EXE;
        return;
    }
    // In the child: descriptors, the environment and signals, then the program.
    const int null = open("/dev/null", O_RDONLY);
    const int err = open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    dup2(null, STDIN_FILENO);
    dup2(err, STDERR_FILENO);
    close(null);
    close(err);
    for (const int fd : setUp.closed) close(fd);
    for (std::string& variable : set) putenv(variable.data());
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int signal : {SIGHUP, SIGINT, SIGTERM}) std::signal(signal, SIG_DFL);
    for (const int signal : setUp.ignored) std::signal(signal, SIG_IGN);
    execv(argv[0], argv.data());
    _exit(127);
}

StartedProgram::~StartedProgram() {
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    std::filesystem::remove(errFile_);
}

ProgramRun StartedProgram::Finish() {
    ProgramRun run;
    int raw = 0;
    if (pid_ > 0 && waitpid(pid_, &raw, 0) == pid_ && WIFEXITED(raw)) run.status = WEXITSTATUS(raw);
    pid_ = -1;
    run.err = ReadFile(errFile_);
    return run;
}

int OpenFifoForWriting(const std::string& path) {
    const auto give_up = std::chrono::steady_clock::now() + kReaderPatience;
    for (;;) {
        const int fd = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0 || errno != ENXIO || std::chrono::steady_clock::now() > give_up) return fd;
        std::this_thread::sleep_for(kPollInterval);
    }
}
