/*
 * Supports the tests in two ways: by watching the game inside the test process, and by running the
 * real program through the shell and gathering what it leaves. For the first, typed keys wait in
 * the backend until a pump or a wait moves them into the game's buffer. For the second, the
 * headless run builds on the plain run, and both read their results from temporary folders that
 * are removed before they return.
 */
#include "tests/TestSupport.h"

#include <sys/wait.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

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
    // The callback runs before the count is stored, so Pauses() seen from inside it lacks the
    // current pause.
    if (onPause) onPause(iterations);
    pauses_.push_back(iterations);
}

void ObservingBackend::AwaitInput(KeyBuffer& keys) {
    ++awaits_;
    // Called before the check below, so that a key typed by the callback still keeps the run
    // going.
    if (onAwait) onAwait();
    if (arriving_.empty()) throw RunStop{false};
    PumpEvents(keys);
}

// A file that can't be opened reads as an empty string, which RunHeadless takes to mean that no
// state was written.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

namespace {

std::string Quote(const std::string& s) {
    std::string out = "'";
    // A single quote can't be escaped within single quotes, so each one closes the string, adds an
    // escaped quote and reopens it: it's becomes 'it'\''s'.
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace

ProgramRun RunZoklad(const std::vector<std::string>& args) {
    const auto dir =
        std::filesystem::temp_directory_path() / (std::string("zoklad-test-") + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "stdout.txt").string(), err = (dir / "stderr.txt").string();
    std::string command = Quote(ZOKLAD_EXE);
    // Appended piece by piece: GCC 12 warns falsely (-Wrestrict) on "literal" + temporary at -O3.
    for (const std::string& a : args) (command += ' ') += Quote(a);
    (command += " >") += Quote(out);
    (command += " 2>") += Quote(err);
    command += " </dev/null";
    ProgramRun run;
    const int raw = std::system(command.c_str());
    // An exit code exists only after a normal exit; otherwise, as when system itself fails, the
    // status is -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadFile(out);
    run.err = ReadFile(err);
    std::filesystem::remove_all(dir);
    return run;
}

HeadlessRun RunHeadless(const std::vector<std::string>& args) {
    // Named apart from RunZoklad's folder, which is deleted before that call returns; the state
    // file has to outlast it.
    const auto dir =
        std::filesystem::temp_directory_path() / (std::string("zoklad-state-") + std::to_string(::getpid()) + "-" +
                                                  ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir);
    const std::string state = (dir / "state.json").string();
    std::vector<std::string> all = {"--headless", "--state", state};
    all.insert(all.end(), args.begin(), args.end());
    const ProgramRun ran = RunZoklad(all);
    HeadlessRun run;
    run.status = ran.status;
    run.stateFile = ReadFile(state);
    run.stderrText = ran.err;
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
