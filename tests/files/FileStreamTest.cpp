// A key file that is a FIFO with no writer yet: waited for and said after a
// second, as an output's reader is, and a stop ends the wait as before.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <string>

#include "files/UniqueFd.h"
#include "tests/TestSupport.h"

namespace {

// Whether `started` says `text` on standard error within the tests' patience.
bool Says(const StartedProgram& started, const std::string& text) {
    return WaitFor([&] { return started.Errors().find(text) != std::string::npos; });
}

class KeyFileFifo : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(mkfifo(fifo_.c_str(), 0600), 0); }

    const ScratchFolder scratch_;
    const std::string fifo_ = (scratch_ / "keys.fifo").string();
    const std::string state_ = (scratch_ / "state.json").string();
    const std::string note_ = "zoklad: --keys-file: waiting for a writer of \"" + fifo_ + "\"\n";
};

TEST_F(KeyFileFifo, IsWaitedForWithANoteAfterASecond) {
    StartedProgram played({"--headless", "--keys-file", fifo_, "--state", state_});
    ASSERT_TRUE(Says(played, note_)) << played.Errors();
    UniqueFd writer(open(fifo_.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(writer);
    ASSERT_EQ(write(writer.get(), "Space\n", 6), 6);
    writer.reset();
    const ProgramRun run = played.Finish();
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, note_);
    EXPECT_NE(ReadFile(state_), "");
}

TEST_F(KeyFileFifo, AStopEndsTheWaitAsItEndsAnyReadingOfTheKeys) {
    for (const auto& [signal, name] :
         {std::pair{SIGINT, "SIGINT"}, std::pair{SIGTERM, "SIGTERM"}, std::pair{SIGHUP, "SIGHUP"}}) {
        StartedProgram waiting({"--headless", "--keys-file", fifo_, "--state", state_});
        ASSERT_TRUE(Says(waiting, note_)) << waiting.Errors();
        kill(waiting.Pid(), signal);
        const ProgramRun stopped = waiting.Finish();
        EXPECT_EQ(stopped.status, 2) << name;
        EXPECT_EQ(stopped.err, note_ + "zoklad: stopped by " + name + " before the game began; nothing was written\n");
        EXPECT_EQ(ReadFile(state_), "") << name;
    }
}

}  // namespace
