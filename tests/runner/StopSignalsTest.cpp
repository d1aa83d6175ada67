// The program as a process: stop signals at the moments that matter, and
// standard descriptors closed at the start. The real program runs headless;
// a FIFO that it reads as a key file, or writes a screenshot into, holds it at
// the moment a row is about.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "files/UniqueFd.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// What a pipe holds at least: a screenshot (over 5 KB) makes its writer wait.
constexpr int kSmallPipe = 4096;

// Each row is a case of its own, named after it.
template <class Row>
std::string RowName(const ::testing::TestParamInfo<Row>& row) {
    return row.param.name;
}

class Process : public ::testing::Test {
protected:
    std::string In(const std::string& name) const { return (folder_ / name).string(); }
    std::string Fifo(const std::string& name) const {
        const std::string path = In(name);
        EXPECT_EQ(mkfifo(path.c_str(), 0600), 0);
        return path;
    }
    std::vector<std::string> Left() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_)) names.push_back(entry.path().filename().string());
        return names;
    }
    const ScratchFolder scratch_;
    const fs::path folder_ = scratch_.Path();
};

struct SignalCase {
    const char* name;
    int signal;
    bool ignored;  // at the start, as nohup and a shell's background jobs do
};

void PrintTo(const SignalCase& row, std::ostream* os) { *os << row.name; }

const SignalCase kSignals[] = {
    {"SIGHUP", SIGHUP, false},        {"SIGINT", SIGINT, false},        {"SIGTERM", SIGTERM, false},
    {"SIGHUP_ignored", SIGHUP, true}, {"SIGINT_ignored", SIGINT, true},
};

class StopSignal : public Process, public ::testing::WithParamInterface<SignalCase> {
protected:
    ProgramSetUp SignalsAtStart() const {
        ProgramSetUp setUp;
        if (GetParam().ignored) setUp.ignored.push_back(GetParam().signal);
        return setUp;
    }
};

// Before the game: at once, one line, nothing written, nothing left behind.
TEST_P(StopSignal, WhileTheKeyFilesAreReadEndsTheRunAtOnce) {
    const std::string keys = Fifo("keys.fifo");
    StartedProgram game({"--headless", "--keys-file", keys, "--state", In("state.json"), "--record", In("record.keys"),
                         "--screenshot", In("shot.png")},
                        SignalsAtStart());
    UniqueFd writer(OpenFifoForWriting(keys));  // the game is reading it now
    ASSERT_TRUE(writer);
    kill(game.Pid(), GetParam().signal);
    if (GetParam().ignored) {
        // Nothing happens: the keys still come, and the run plays them.
        ASSERT_TRUE(AwaitSignalTaken(game.Pid(), GetParam().signal));
        ASSERT_EQ(write(writer.get(), "Space\n", 6), 6);
        writer.reset();
        const ProgramRun run = game.Finish();
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "");
        EXPECT_TRUE(fs::exists(In("state.json")));
        return;
    }
    const ProgramRun run = game.Finish();
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err,
              std::string("zoklad: stopped by ") + GetParam().name + " before the game began; nothing was written\n");
    EXPECT_EQ(Left(), std::vector<std::string>{"keys.fifo"});
}

// During the final write: the outputs all written, status 0, nothing said.
TEST_P(StopSignal, DuringTheFinalWriteEndsNothingEarly) {
    ASSERT_EQ(StartedProgram({"--headless", "--screenshot", In("expected.png")}).Finish().status, 0);
    const std::string shot = Fifo("shot.fifo");
    // Opened first, so the game's write never waits for a reader; the pipe
    // kept small, so it waits for this one to read.
    const UniqueFd reader(open(shot.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(reader);
    ASSERT_EQ(fcntl(reader.get(), F_SETPIPE_SZ, kSmallPipe), kSmallPipe);
    StartedProgram game({"--headless", "--screenshot", shot, "--state", In("state.json")}, SignalsAtStart());
    std::string got;
    char chunk[65536];
    // Until the game opens its end, the FIFO reads as empty.
    const bool writing = WaitFor([&] {
        const ssize_t n = read(reader.get(), chunk, 1);
        if (n > 0) got.append(chunk, static_cast<std::size_t>(n));
        return !got.empty();
    });
    ASSERT_TRUE(writing) << "the game never wrote its screenshot";
    kill(game.Pid(), GetParam().signal);
    // Taken by the write's wait on the full pipe, or, ignored, by no one.
    ASSERT_TRUE(AwaitSignalTaken(game.Pid(), GetParam().signal));
    got += Drain(reader.get());
    const ProgramRun run = game.Finish();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(got, ReadFile(In("expected.png")));
    EXPECT_TRUE(fs::exists(In("state.json")));
}

INSTANTIATE_TEST_SUITE_P(Rows, StopSignal, ::testing::ValuesIn(kSignals), RowName<SignalCase>);

struct ClosedCase {
    const char* name;
    std::vector<int> closed;
};

void PrintTo(const ClosedCase& row, std::ostream* os) { *os << row.name; }

class ClosedDescriptors : public Process, public ::testing::WithParamInterface<ClosedCase> {};

// Each closed one is open on /dev/null by the time the game reads its first file.
TEST_P(ClosedDescriptors, AreOpenedOnDevNull) {
    const std::string keys = Fifo("keys.fifo");
    ProgramSetUp setUp;
    setUp.closed = GetParam().closed;
    StartedProgram game({"--headless", "--keys-file", keys, "--state", In("state.json")}, setUp);
    UniqueFd writer(OpenFifoForWriting(keys));
    ASSERT_TRUE(writer);
    for (const int fd : GetParam().closed) {
        std::error_code error;
        const fs::path open =
            fs::read_symlink("/proc/" + std::to_string(game.Pid()) + "/fd/" + std::to_string(fd), error);
        EXPECT_EQ(open, "/dev/null") << "descriptor " << fd << ": " << error.message();
    }
    ASSERT_EQ(write(writer.get(), "Space\n", 6), 6);
    writer.reset();
    EXPECT_EQ(game.Finish().status, 0);
    EXPECT_TRUE(fs::exists(In("state.json")));
}

INSTANTIATE_TEST_SUITE_P(Rows, ClosedDescriptors,
                         ::testing::Values(ClosedCase{"stdin", {0}}, ClosedCase{"stdout", {1}},
                                           ClosedCase{"stderr", {2}}, ClosedCase{"all_three", {0, 1, 2}}),
                         RowName<ClosedCase>);

}  // namespace
