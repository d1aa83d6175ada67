// --verify, run by the real program: a recording holds at its checks, an edit is
// found at the first check after it, and many files are one line each; and
// under attack: a stop part-way, a FIFO with no writer, edited values under a
// right hash, check lines that would cost many times their size, and names that
// would print as commands or turn the line around.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "files/UniqueFd.h"
#include "messages/Messages.h"
#include "runner/Screenshots.h"
#include "runs/TextLines.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Whether `started` says `text` on standard error within the tests' patience.
bool Says(const StartedProgram& started, const std::string& text) {
    return WaitFor([&] { return started.Errors().find(text) != std::string::npos; });
}

const std::string kWon = "verified: 34 keys, 5 checks, won in 0:04.84, then quit at 0:06.51";
const std::string kVerified = ": " + kWon + "\n";

// The programs started meanwhile may use one processor only, the first the
// tests may use: so --verify replays one file at a time.
class OneProcessor {
public:
    OneProcessor() {
        sched_getaffinity(0, sizeof before_, &before_);
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &before_)) continue;
            CPU_SET(cpu, &one);
            break;
        }
        EXPECT_EQ(sched_setaffinity(0, sizeof one, &one), 0);
    }
    ~OneProcessor() { sched_setaffinity(0, sizeof before_, &before_); }
    OneProcessor(const OneProcessor&) = delete;
    OneProcessor& operator=(const OneProcessor&) = delete;

private:
    cpu_set_t before_{};
};

class Verify : public ::testing::Test {
protected:
    std::string In(const std::string& name) const { return (scratch_ / name).string(); }
    std::string Fifo(const std::string& name) const {
        EXPECT_EQ(mkfifo(In(name).c_str(), 0600), 0);
        return In(name);
    }
    // examples/win.keys recorded, with its checks.
    std::string Recorded(const std::string& name) const {
        const ProgramRun run = RunProgram({"--headless", "--keys-file", kExample, "--record", In(name)});
        EXPECT_EQ(run.status, 0) << run.err;
        return In(name);
    }

    const ScratchFolder scratch_;
};

struct Stop {
    int signal;
    const char* name;
};

// One replay at a time: the first file is verified, the second waits for a
// writer, and the third is never begun.
TEST_F(Verify, AStopPrintsTheVerdictsOfTheFilesDoneThenOneTrueLine) {
    const std::string good = Recorded("good.keys");
    for (const Stop stop : {Stop{SIGTERM, "SIGTERM"}, Stop{SIGINT, "SIGINT"}, Stop{SIGHUP, "SIGHUP"}}) {
        const std::string fifo = Fifo(std::string(stop.name) + ".fifo");
        StartedProgram verify = [&] {
            const OneProcessor one;
            return StartedProgram({"--verify", good, fifo, good});
        }();
        ASSERT_TRUE(Says(verify, "--verify: waiting for a writer of " + Quoted(fifo))) << verify.Errors();
        kill(verify.Pid(), stop.signal);
        const ProgramRun run = verify.Finish();
        EXPECT_EQ(run.status, 2) << stop.name;
        EXPECT_EQ(run.out, good + kVerified) << stop.name;
        EXPECT_EQ(run.err, "zoklad: --verify: waiting for a writer of " + Quoted(fifo) +
                               "\nzoklad: --verify: stopped by " + stop.name +
                               " with 1 of 3 files checked; the others were not\n");
        // Its replays went with it: nothing reads the FIFO now.
        EXPECT_FALSE(UniqueFd(open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC))) << stop.name;
    }
}

TEST_F(Verify, AFifoWithNoWriterIsSaidAfterASecondAndReadWhenOneComes) {
    const std::string good = Recorded("good.keys");
    const std::string fifo = Fifo("run.fifo");
    StartedProgram verify({"--verify", fifo});
    ASSERT_TRUE(Says(verify, "waiting for a writer")) << verify.Errors();
    UniqueFd writer(open(fifo.c_str(), O_WRONLY | O_CLOEXEC));
    ASSERT_TRUE(writer);
    const std::string run = ReadFile(good);
    ASSERT_EQ(write(writer.get(), run.data(), run.size()), static_cast<ssize_t>(run.size()));
    writer.reset();
    const ProgramRun verified = verify.Finish();
    EXPECT_EQ(verified.status, 0) << verified.err;
    EXPECT_EQ(verified.out, fifo + kVerified);
    EXPECT_EQ(verified.err, "zoklad: --verify: waiting for a writer of " + Quoted(fifo) + "\n");
}

// A check's variables are compared as well as its hash: either may be edited.
TEST_F(Verify, AValueEditedUnderTheRightHashDiffers) {
    std::string run = ReadFile(Recorded("good.keys"));
    const std::size_t heroX = run.find("heroX=0 ");  // the first check's, before any key
    ASSERT_NE(heroX, std::string::npos) << run;
    run.replace(heroX, 8, "heroX=999 ");
    WriteFile(In("edited.keys"), run);
    const ProgramRun verify = RunProgram({"--verify", In("edited.keys")});
    EXPECT_EQ(verify.status, 1) << verify.err;
    EXPECT_EQ(verify.out, In("edited.keys") + ": differs before the first key: heroX 999 \u2260 0\n");
}

// The keys and the time a check gives are held to as its variables are; a run
// made before checks gave them verifies as it did.
TEST_F(Verify, TheProgressIsHeldToWhereTheRunGivesIt) {
    const std::string run = ReadFile(Recorded("good.keys"));
    const auto edited = [&run](const std::string& from, const std::string& to) {
        std::string text = run;
        const std::size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return at == std::string::npos ? text : text.replace(at, from.size(), to);
    };
    std::string old;
    ForEachLine(run, [&old](std::string_view line) {
        const std::size_t progress = line.find(" keys=");
        (old += line.substr(0, line.starts_with("# check ") ? progress : line.size())) += '\n';
    });
    old.replace(0, old.find(','), "# zoklad run 1");
    struct Case {
        const char* what;
        std::string run;
        int status;
        std::string said;
    };
    const Case cases[] = {
        {"as recorded", run, 0, kWon},
        {"made before", old, 0, kWon},
        {"its time edited", edited("time=0:04.841", "time=0:04.851"), 1,
         "differs after key 27 (line 6): time 0:04.851 \u2260 0:04.841"},
        {"its keys edited", edited("keys=27 ", "keys=28 "), 1,
         "differs after key 27 (line 6): the run has a key fewer than its checks expect"},
    };
    for (const Case& c : cases) {
        WriteFile(In("edited.keys"), c.run);
        const ProgramRun verify = RunProgram({"--verify", In("edited.keys")});
        EXPECT_EQ(verify.status, c.status) << c.what << ": " << verify.err;
        EXPECT_EQ(verify.out, In("edited.keys") + ": " + c.said + "\n") << c.what;
    }
}

// Check lines the game never writes, which kept as they are read would cost
// many times their size, are refused as damaged, from a file or a picture:
// the file's own line, which does not verify.
TEST_F(Verify, ACheckLineOfManyOrOtherVariablesIsDamaged) {
    const std::string header = "# zoklad run 1, Zok Lad 1.0.0\n";
    std::string thousand = "x\n# check 0123456789abcdef";
    for (int i = 0; i < 1000; ++i) thousand += " a=0";
    thousand += '\n';
    std::string bomb = header;
    for (int i = 0; i < 200; ++i) bomb += thousand;
    struct Case {
        const char* what;
        std::string run;
        std::string said;
    };
    const Case cases[] = {
        {"a thousand tiny fields", bomb, "line 3: a check gives at most 16 variables, not 1,000"},
        {"one named twice", header + "# check 0123456789abcdef heroX=1 heroX=2\n",
         "line 2: a check names \"heroX\" twice"},
        {"other variables than the first check's",
         header + "# check 0123456789abcdef heroX=1 heroY=2\nx\n# check 0123456789abcdef heroY=2 heroX=1\n",
         "line 4: a check gives the variables the run's first check gives, in the same order"},
    };
    for (const Case& c : cases) {
        const Result<std::string> png = ScreenshotPng(Screen(), c.run);
        ASSERT_TRUE(png.ok()) << png.error();
        WriteFile(In("run.keys"), c.run);
        WriteFile(In("run.png"), *png);
        for (const std::string& file : {In("run.keys"), In("run.png")}) {
            const ProgramRun verify = RunProgram({"--verify", file});
            EXPECT_EQ(verify.status, 1) << c.what;
            EXPECT_EQ(verify.out, file + ": " + c.said + "\n") << c.what;
            EXPECT_EQ(verify.err, "") << c.what;
        }
    }
}

// The verdicts print each path as every message does: a plain one as it is,
// one whose characters would command the terminal or turn the line escaped.
TEST_F(Verify, ALinesPathIsEscapedAsEveryMessageIs) {
    const std::string run = ReadFile(Recorded("good.keys"));
    struct Case {
        std::string name;
        std::string shown;
    };
    const Case cases[] = {
        {"plain caf\xc3\xa9.keys", "plain caf\xc3\xa9.keys"},
        {"evil\xe2\x80\xae"
         "syek.keys",
         "evil\\u202esyek.keys"},
        {"bell\x07\x1b[2J.keys", "bell\\x07\\x1b[2J.keys"},
        {"csi\xc2\x9b"
         "31m.keys",
         "csi\\u009b31m.keys"},
    };
    for (const Case& c : cases) {
        WriteFile(In(c.name), run);
        const ProgramRun verify = RunProgram({"--verify", In(c.name)});
        EXPECT_EQ(verify.status, 0) << c.shown << ": " << verify.err;
        EXPECT_EQ(verify.out, In(c.shown) + kVerified);
    }
}

TEST_F(Runs, ARecordedRunVerifiesAndEveryEditIsFoundAtItsCheck) {
    const std::string run = Record(Toggles());
    // Checks at the title page, the briefing, after keys 100 and 200, and at the end.
    EXPECT_EQ(std::count(run.begin(), run.end(), '#'), 6) << run;
    const std::string secondCheck = "# check ";
    const std::size_t hundred = run.find(secondCheck, run.find("Down"));
    std::string changedCheck = run;
    changedCheck[hundred + secondCheck.size()] = run[hundred + secondCheck.size()] == '0' ? '1' : '0';
    const std::string wrongHash = changedCheck.substr(hundred + secondCheck.size(), 16);
    const std::string rightHash = run.substr(hundred + secondCheck.size(), 16);
    struct Case {
        std::string what;
        std::string text;
        int status;
        std::string said;
    };
    const Case cases[] = {
        {"as recorded", run, 0, "verified: 252 keys, 5 checks, stopped at 0:00.05"},
        // Key 150 of 252 is a Down: without it the stance is turned at key 200.
        {"a key changed", EditKey(run, 150, "x"), 1, "differs after key 200 (line 19): stance 0 \u2260 1"},
        // The check after key 200 comes after 199 or 201 now.
        {"a key deleted", EditKey(run, 150, ""), 1,
         "differs after key 199 (line 19): the run has a key fewer than its checks expect"},
        {"a key added", EditKey(run, 150, "Down Down"), 1,
         "differs after key 201 (line 19): the run has a key more than its checks expect"},
        {"three keys added", EditKey(run, 150, "Down Down Down Down"), 1,
         "differs after key 203 (line 19): the run has 3 keys more than its checks expect"},
        {"a check line changed", changedCheck, 1,
         "differs after key 100 (line 11): the screen differs (check " + wrongHash + " \u2260 " + rightHash + ")"},
        {"the first key changed", EditKey(run, 1, "Esc"), 0, "verified: 252 keys, 5 checks, stopped at 0:00.05"},
    };
    for (const Case& c : cases) {
        const ProgramRun verify = RunProgram({"--verify", Write("edited.keys", c.text)});
        EXPECT_EQ(verify.status, c.status) << c.what << ": " << verify.err;
        EXPECT_EQ(verify.out, Path("edited.keys") + ": " + c.said + "\n") << c.what;
        EXPECT_EQ(verify.err, "") << c.what;
    }
}

TEST_F(Runs, ThePlainScriptsStillPlayAndHaveNoChecksToVerify) {
    const ProgramRun verify = RunProgram({"--verify", kExample});
    EXPECT_EQ(verify.status, 1);
    EXPECT_EQ(verify.out, kExample + ": no checks to verify (34 keys)\n");
    EXPECT_EQ(RunHeadless({"--keys-file", Write("run.keys", Record(ReadFile(kExample)))}).stateFile,
              RunHeadless({"--keys-file", kExample}).stateFile);
}

TEST_F(Runs, VerifyTakesManyFilesAndSaysOneLineEachInTheirOrder) {
    const std::string good = Write("good.keys", Record(ReadFile(kExample)));
    const std::string toggles = Write("toggles.keys", Record(Toggles(), "t.keys"));
    const std::string edited = Write("edited.keys", EditKey(ReadFile(toggles), 150, "x"));
    std::vector<std::string> args = {"--verify"};
    std::string expected;
    for (int i = 0; i < 12; ++i) {
        for (const std::string& file : {good, toggles}) {
            args.push_back(file);
            expected += file + ": verified: " +
                        (file == good ? "34 keys, 5 checks, won in 0:04.84, then quit at 0:06.51"
                                      : "252 keys, 5 checks, stopped at 0:00.05") +
                        "\n";
        }
    }
    const ProgramRun all = RunProgram(args);
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, expected);

    const ProgramRun mixed = RunProgram({"--verify", edited, good, kExample});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.out, edited + ": differs after key 200 (line 19): stance 0 \u2260 1\n" + good + kVerified +
                             kExample + ": no checks to verify (34 keys)\n");

    // A file that is no run: its own line in its turn, and the others verified all the same.
    const ProgramRun bad = RunProgram({"--verify", Write("bad.keys", "Left Lefty\n"), good});
    EXPECT_EQ(bad.status, 1);
    EXPECT_EQ(bad.out, Path("bad.keys") + ": line 1: unknown key \"Lefty\"\n" + good + kVerified);
    EXPECT_EQ(bad.err, "");
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{"--verify", good, "--state", Path("s.json")},
                                                  std::vector<std::string>{"--verify", good, "--keys", "Esc"}}) {
        const ProgramRun refused = RunProgram(wrong);
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("--verify replays its files as they are"), std::string::npos) << refused.err;
        EXPECT_FALSE(fs::exists(Path("s.json")));
    }
}

}  // namespace
