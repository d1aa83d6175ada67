// The stop signals: a hang-up, Ctrl+C and SIGTERM. In a child of the tests'
// process, whose signals are its own: what each does before the game and
// during it, and around a window's library. Then the real program, run
// headless, at the moments that matter: a FIFO that it reads as a key file, or
// writes a screenshot into, holds it at the moment a row is about.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "files/UniqueFd.h"
#include "runner/StopSignals.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct ChildEnd {
    int status;  // -1 when a signal killed it
    std::string said;
};

// How `work` ended in a child of its own, and what it said on its standard error.
ChildEnd InAChild(const std::function<bool()>& work) {
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return {-1, "no pipe"};
    const UniqueFd said(ends[0]);
    UniqueFd saying(ends[1]);
    ForkedChild child(std::nullopt, [&] { return ::dup2(saying.get(), STDERR_FILENO) == STDERR_FILENO && work(); });
    saying.reset();
    std::string text = Drain(said.get());
    return {child.Finish(), std::move(text)};
}

bool HandledByDefault(int signal) {
    struct sigaction now {};
    sigaction(signal, nullptr, &now);
    return now.sa_handler == SIG_DFL;
}

TEST(StopSignals, BeforeTheGameEachEndsTheProgramAtOnceWithOneLine) {
    for (const auto& stop : kStopSignals) {
        const ChildEnd end = InAChild([&] {
            EndOnStopSignals();
            raise(stop.number);
            return false;
        });
        EXPECT_EQ(end.status, 2) << stop.name;
        EXPECT_EQ(end.said,
                  std::string("zoklad: stopped by ") + stop.name + " before the game began; nothing was written\n");
    }
}

TEST(StopSignals, OnceCaughtEachOnlyAsksTheRunToStop) {
    for (const auto& stop : kStopSignals) {
        const ChildEnd end = InAChild([&] {
            EndOnStopSignals();
            CatchStopSignals();
            const bool before = StopRequested();
            raise(stop.number);
            return !before && StopRequested();
        });
        EXPECT_EQ(end.status, 0) << stop.name << ": " << end.said;
        EXPECT_EQ(end.said, "") << stop.name;
    }
}

TEST(StopSignals, OneIgnoredAtTheStartStaysIgnored) {
    const ChildEnd end = InAChild([] {
        signal(SIGHUP, SIG_IGN);  // as nohup starts the program
        EndOnStopSignals();
        raise(SIGHUP);
        CatchStopSignals();
        { const StopSignalsLentToWindow lent; }
        raise(SIGHUP);
        if (StopRequested()) return false;
        raise(SIGTERM);  // the others are caught all the same
        return StopRequested();
    });
    EXPECT_EQ(end.status, 0) << end.said;
}

volatile std::sig_atomic_t libraryQuits = 0;
void LibraryQuit(int) { libraryQuits = libraryQuits + 1; }

TEST(StopSignals, LentToAWindowSIGINTAndSIGTERMAreItsLibrarysAndAHangUpReachesItAsSIGTERM) {
    const ChildEnd end = InAChild([] {
        EndOnStopSignals();
        CatchStopSignals();
        {
            const StopSignalsLentToWindow lent;
            if (!HandledByDefault(SIGINT) || !HandledByDefault(SIGTERM)) return false;
            // As SDL does, taking SIGTERM where it finds it not handled; it leaves SIGINT.
            signal(SIGTERM, LibraryQuit);
            raise(SIGHUP);  // held back while the window opens
            if (libraryQuits != 0) return false;
        }
        if (libraryQuits != 1 || StopRequested()) return false;
        raise(SIGINT);  // which the library did not take is caught again
        return StopRequested() && libraryQuits == 1;
    });
    EXPECT_EQ(end.status, 0) << end.said;
}

TEST(StopSignals, OneThatComesAsTheWindowClosesStopsTheRunRatherThanEndingTheProgram) {
    const ChildEnd end = InAChild([] {
        EndOnStopSignals();
        CatchStopSignals();
        {
            const StopSignalsBackFromWindow back;
            signal(SIGTERM, SIG_DFL);  // as the library leaves it, closing
            raise(SIGTERM);
        }
        return StopRequested();
    });
    EXPECT_EQ(end.status, 0) << end.said;
}

// What a pipe holds at least: a screenshot (over 5 KB) makes its writer wait.
constexpr int kSmallPipe = 4096;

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

}  // namespace
