// --verify, run by the real program: a recording holds at its checks, an edit is
// found at the first check after it, and many files are one line each.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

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
        {"as recorded", run, 0, "verified: 252 keys, 5 checks"},
        // Key 150 of 252 is a Down: without it the stance is turned at key 200.
        {"a key changed", EditKey(run, 150, "x"), 1, "differs after key 200 (line 19): stance 0 \u2260 1"},
        {"a key deleted", EditKey(run, 150, ""), 1, "differs after key 199 (line 19): stance 0 \u2260 1"},
        {"a key added", EditKey(run, 150, "Down Down"), 1, "differs after key 201 (line 19): stance 0 \u2260 1"},
        {"a check line changed", changedCheck, 1,
         "differs after key 100 (line 11): the screen differs (check " + wrongHash + " \u2260 " + rightHash + ")"},
        {"the first key changed", EditKey(run, 1, "Esc"), 0, "verified: 252 keys, 5 checks"},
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
            expected += file + ": verified: " + (file == good ? "34 keys, 5" : "252 keys, 5") + " checks\n";
        }
    }
    const ProgramRun all = RunProgram(args);
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_EQ(all.out, expected);

    const ProgramRun mixed = RunProgram({"--verify", edited, good, kExample});
    EXPECT_EQ(mixed.status, 1);
    EXPECT_EQ(mixed.out, edited + ": differs after key 200 (line 19): stance 0 \u2260 1\n" + good +
                             ": verified: 34 keys, 5 checks\n" + kExample + ": no checks to verify (34 keys)\n");

    // Bad input: one line, and nothing replayed.
    const ProgramRun bad = RunProgram({"--verify", good, Write("bad.keys", "Left Lefty\n")});
    EXPECT_EQ(bad.status, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "zoklad: " + Path("bad.keys") + ": line 1: unknown key \"Lefty\"\n");
    for (const std::vector<std::string>& wrong : {std::vector<std::string>{"--verify", good, "--state", Path("s.json")},
                                                  std::vector<std::string>{"--verify", good, "--keys", "Esc"}}) {
        const ProgramRun refused = RunProgram(wrong);
        EXPECT_EQ(refused.status, 2);
        EXPECT_NE(refused.err.find("--verify replays its files as they are"), std::string::npos) << refused.err;
        EXPECT_FALSE(fs::exists(Path("s.json")));
    }
}

}  // namespace
