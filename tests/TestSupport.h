#pragma once
// Shared pieces of the tests: a fresh game on a prepared screen, a backend that
// watches the run, scratch folders and their files, work done as another user,
// and runs of the real program.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "game/GameState.h"
#include "pictures/HeroImages.h"
#include "screen/Keyboard.h"
#include "screen/Platform.h"
#include "screen/Services.h"

// A fresh run with the hero's images built (text colour 11, as after the title
// page) on an empty screen. Tests draw their own scenery.
class GameTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPlatform();
        ResetGameState();
        SetScreenMode();
        SetTextColour(11);
        BuildImages(strideLeftImg, strideRightImg, blankImg, tumbleImg, standLeftImg, standRightImg, blastImg);
    }
    static Screen& screen() { return ActiveScreen(); }
    // A solid rectangle of colour 8, corners included.
    static void Block(float left, float top, float right, float bottom, int colour = 8) {
        for (float y = top; y <= bottom; y += 1) DrawLine(left, y, right, y, colour);
    }
    // True when the screen's rectangle shows `image` exactly, corner at (x, y).
    static bool Shows(const ImageArray& image, float x, float y);
    // Counts the pixels of one colour in a rectangle (corners included).
    static int CountColour(int colour, int left = 0, int top = 0, int right = 639, int bottom = 479);
};

// Byte for byte: the capture's bytes in a float array may spell NaNs, which
// compare unequal to themselves as floats.
bool SameImage(const ImageArray& a, const ImageArray& b);

// A backend for tests that watch the game: it keeps the count of every Pause,
// calls back at each Pause and at each wait for a key with the screen as it stands
// then, and types live keys. Like the headless backend it never sleeps, and it
// stops the run when the game waits for a key and none is coming.
class ObservingBackend final : public Backend {
public:
    // At every Pause, before it counts as done; the screen is ActiveScreen().
    std::function<void(double iterations)> onPause;
    // At every wait for a key, before live keys arrive; it may Type the answer.
    std::function<void()> onAwait;
    // When a text screen would be held up for a replay to be watched.
    std::function<void()> onLinger;

    // Keys that arrive together at the next PumpEvents or AwaitInput. As from the
    // keyboard, those that find the buffer full are dropped.
    void Type(const std::vector<KeyText>& keys);

    const std::vector<double>& Pauses() const { return pauses_; }
    int Awaits() const { return awaits_; }

    void PumpEvents(KeyBuffer& keys) override;
    void Pause(double iterations) override;
    void AwaitInput(KeyBuffer& keys) override;
    void LingerOnTextScreen() override {
        if (onLinger) onLinger();
    }

private:
    std::vector<KeyText> arriving_;
    std::vector<double> pauses_;
    int awaits_ = 0;
};

// The game runs on `backend` while the guard lives and headless again after,
// however the scope is left. Declare the backend first, so it outlives the guard.
class UsingBackend {
public:
    explicit UsingBackend(Backend& backend) { UseBackend(&backend); }
    ~UsingBackend() { UseBackend(nullptr); }
    UsingBackend(const UsingBackend&) = delete;
    UsingBackend& operator=(const UsingBackend&) = delete;
};

// Who a piece of work or a run is done as.
struct User {
    uid_t uid;
    gid_t gid;
};

// The ordinary user that tests run as root do things as: nobody, where this
// machine has such a user.
std::optional<User> Nobody();
inline constexpr char kNoNobody[] = "this machine has no user \"nobody\" for the tests to work as";

// How long a test waits for the program to do something before it gives up:
// generous, as a loaded machine may take its time.
inline constexpr std::chrono::seconds kPatience{30};

// True once `ready` is, within `limit`.
bool WaitFor(const std::function<bool()>& ready, std::chrono::milliseconds limit = kPatience);

// True once process `pid` has taken the `signal` sent to it (it is no longer
// pending: a handler ran, a wait took it, or it was ignored), within kPatience.
bool AwaitSignalTaken(pid_t pid, int signal);

// An environment variable set while the guard lives, and as it was after.
class SetVariable {
public:
    SetVariable(std::string name, const std::string& value);
    ~SetVariable();
    SetVariable(const SetVariable&) = delete;
    SetVariable& operator=(const SetVariable&) = delete;

private:
    std::string name_;
    std::optional<std::string> before_;
};

// A new empty folder under the system's temporary one, removed with all in it
// when the owner goes, even what a test took the permissions from.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(ScratchFolder&& other) noexcept;
    ScratchFolder& operator=(ScratchFolder&&) = delete;
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Gives the folder and what in it is the tests' own user's to `user`, links
    // as links, each file's mode kept (a change of owner clears setuid and
    // setgid). Only root may give to another user.
    void HandOver(const User& user) const;

private:
    std::filesystem::path path_;
};

// The program where `user` may run it: the build's own for the tests' own user;
// for another, a copy in a fresh folder of that user's (mode 0755), removed
// with the owner, as the build may lie in a folder only the tests' own user
// may enter.
class ReachableProgram {
public:
    explicit ReachableProgram(const User& user);
    const std::string& Path() const { return path_; }

private:
    std::optional<ScratchFolder> folder_;
    std::string path_;
};

// A file's bytes; empty when it cannot be read.
std::string ReadFile(const std::filesystem::path& path);
// Creates or replaces a file with the given bytes.
void WriteFile(const std::filesystem::path& path, const std::string& bytes);

// Everything a pipe's writers send until the last of them closes it, read
// through `fd`; what came before `limit` went by with nothing more, if none does.
std::string Drain(int fd, std::chrono::milliseconds limit = kPatience);

struct DecodedPng {
    int width = 0, height = 0;
    std::vector<std::uint8_t> rgb;  // 3 bytes a pixel, row by row
};

// A PNG file read with libpng, as any viewer would read it; a file it refuses
// fails the test and gives an empty picture.
DecodedPng DecodePng(const std::string& path);

// An empty screen as --screenshot saves it, carrying `run`; a picture it cannot
// make fails the test and is empty.
std::string ScreenshotCarrying(std::string_view run);

// The CRC-32 of PNG chunks, as zlib computes it.
std::uint32_t ZlibCrc(std::string_view bytes);

// Keys byte by byte, the bytes of each key joined by dots: "[ 97 0.72 ]".
std::string KeyBytes(const std::vector<Key>& keys);

// A piece of work done in a child of the tests' process, as `user` (with no
// other groups) where one is given: only root may give another. The child ends
// when the work returns, with status 0 when it says it went well and 1 when it
// does not or cannot become the user; one still running when its owner goes is
// killed.
class ForkedChild {
public:
    ForkedChild() = default;
    ForkedChild(const std::optional<User>& user, const std::function<bool()>& work);
    ~ForkedChild();
    ForkedChild(ForkedChild&& other) noexcept;
    ForkedChild& operator=(ForkedChild&& other) noexcept;
    ForkedChild(const ForkedChild&) = delete;
    ForkedChild& operator=(const ForkedChild&) = delete;

    pid_t Pid() const { return pid_; }
    // Waits for the end: the exit status, or -1 when it was killed or never started.
    int Finish();

private:
    pid_t pid_ = -1;
};

// How a started program is set up. Its standard input reads /dev/null; its
// output and errors are kept.
struct ProgramSetUp {
    std::vector<std::string> unset;  // environment variables taken away
    std::vector<std::string> set;    // and NAME=value ones added
    std::vector<int> closed;         // descriptors among 0, 1 and 2 closed at the start, as `>&-` does
    std::vector<int> ignored;        // signals ignored at the start, as nohup does
    std::optional<User> user;        // who it runs as, where not the tests' own user
};

struct ProgramRun {
    int status = -1;  // the exit status; -1 when it was killed or never started
    std::string out;
    std::string err;
};

// zoklad started with the given arguments, its output and errors kept in a
// scratch folder of its own. A run not finished when its owner goes is killed.
class StartedProgram {
public:
    explicit StartedProgram(const std::vector<std::string>& args, ProgramSetUp setUp = {});
    // A command run by /bin/sh, set up the same way: for what only a shell's
    // redirections and pipes hand the program. Its last word is best an `exec`
    // of the program, so that the shell's process is the program's.
    static StartedProgram InShell(const std::string& command, ProgramSetUp setUp = {});
    StartedProgram(StartedProgram&& other) noexcept;
    StartedProgram& operator=(StartedProgram&&) = delete;
    StartedProgram(const StartedProgram&) = delete;
    StartedProgram& operator=(const StartedProgram&) = delete;

    pid_t Pid() const { return child_.Pid(); }
    // What it has written to standard error so far.
    std::string Errors() const;
    // Waits for the end.
    ProgramRun Finish();

private:
    StartedProgram(std::string path, std::vector<std::string> argv, ProgramSetUp setUp);

    ScratchFolder scratch_;
    ForkedChild child_;  // declared after the folder, so that it ends before the folder goes
};

inline ProgramRun RunProgram(const std::vector<std::string>& args, ProgramSetUp setUp = {}) {
    return StartedProgram(args, std::move(setUp)).Finish();
}

// Opens the FIFO for writing once a reader has it open; -1 when none came within kPatience.
int OpenFifoForWriting(const std::string& path);

// The result of one headless run of the real program.
struct HeadlessRun {
    int status = -1;
    std::string stateFile;  // the --state file as written; empty when there is none
    nlohmann::json state;   // the file parsed; null when there is none or it is not JSON
    std::string stderrText;
};

// Runs zoklad --headless with the given extra arguments and --state into a
// scratch folder. A state file that is not JSON fails the test.
HeadlessRun RunHeadless(const std::vector<std::string>& args);

// A whole game, won and then quit in stage 2: 34 keys.
inline const std::string kExample = std::string(ZOKLAD_SOURCE_DIR) + "/examples/win.keys";

// A folder of the test's own, gone after it, for runs the real program records
// and plays.
class Runs : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }
    std::string Write(const std::string& name, const std::string& contents) const {
        WriteFile(Path(name), contents);
        return Path(name);
    }
    // The recording of `script` played headless.
    std::string Record(const std::string& script, const std::string& name = "run.keys") const;

    const ScratchFolder scratch_;
    const std::filesystem::path& dir_ = scratch_.Path();
};

// The title page's key, the briefing's, then the stance toggled 250 times: the
// stance after each key tells whether the keys before it were all there.
std::string Toggles();

// The run with its `n`th key (from 1) replaced, or removed when `with` is empty.
std::string EditKey(const std::string& run, int n, const std::string& with);

// A folder of the test's own for the program run as a process, with FIFOs that
// hold it at the moment a case is about.
class Process : public ::testing::Test {
protected:
    std::string In(const std::string& name) const { return (folder_ / name).string(); }
    std::string Fifo(const std::string& name) const;
    // The names in the folder.
    std::vector<std::string> Left() const;

    const ScratchFolder scratch_;
    const std::filesystem::path folder_ = scratch_.Path();
};

// Each row of a table is a case of its own, named after it.
template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& row) {
    return row.param.name;
}

namespace nlohmann {
// Failed checks print the JSON as text. Left to itself GoogleTest would print a
// json as a container of json values, without end.
inline void PrintTo(const json& value, std::ostream* os) { *os << value.dump(); }
}  // namespace nlohmann
