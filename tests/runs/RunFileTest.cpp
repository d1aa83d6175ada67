// Runs as text: the run format read and written, its checks where they stand,
// and a damaged run refused with its line.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "runs/GameCheck.h"
#include "runs/KeyScript.h"
#include "runs/RunFile.h"
#include "screen/KeyCodes.h"
#include "tests/runs/SessionPlayer.h"

namespace {

// Takes a run through FormatRun and back through ParseRun, comparing text, keys, checks and line
// numbers, then gives ParseRun a plain script and damaged runs written by hand. The header line is
// what makes a text a run: without it, lines that start with # are passed over. These fields are
// the variables of the round trip's checks; the fractions used there, 20.5 and -0.5, are exact in
// a float, so the written text can be compared to the letter.
const StateFields kFields = {{"stage", 1},     {"briefed", 1}, {"heroX", 315}, {"heroY", 20.5f},
                             {"boxKilled", 0}, {"escaped", 0}, {"stance", 1},  {"facing", 2}};

TEST(RunFile, ReadsBackWhatItWritesAndPlaysAsAPlainScript) {
    std::vector<Key> keys = ScriptKeys("Space Enter");
    for (int i = 0; i < 20; ++i) keys.push_back(ExtendedKey(keycode::kRight));
    StateFields moved = kFields;
    // Index 2 is heroX. Only a value changes, because every check of a run must give the same
    // names in the same order.
    moved[2].second = -0.5f;
    RunChecks checks;
    // The first number is how many keys come before the check: none, then Space, then all 22,
    // which are Space, Enter and twenty Rights.
    ASSERT_TRUE(checks.Add({0, 0x0123456789abcdefULL}, kFields, GameProgress{0, 0}));
    ASSERT_TRUE(checks.Add({1, 0xfedcba9876543210ULL}, moved, GameProgress{1, 0}));
    ASSERT_TRUE(checks.Add({22, 42}, kFields, GameProgress{22, 801'001}));
    const std::string text = FormatRun(keys, checks);
    const std::string variables = " stage=1 briefed=1 heroX=315 heroY=20.5 boxKilled=0 escaped=0 stance=1 facing=2";
    EXPECT_TRUE(text.starts_with("# zoklad run 2, Zok Lad " ZOKLAD_VERSION "\n# check 0123456789abcdef" + variables +
                                 " keys=0 time=0:00.00\nSpace\n# check fedcba9876543210 stage=1 briefed=1 "
                                 "heroX=-0.5 heroY=20.5 boxKilled=0 escaped=0 stance=1 facing=2 keys=1 "
                                 "time=0:00.00\nEnter Right"))
        << text;
    // The hash 42 is 2a in hex, filled with zeros to sixteen digits. 801'001 microseconds need six
    // decimals, where a time of 0 is written with two.
    EXPECT_TRUE(text.ends_with("Right Right Right Right Right\n# check 000000000000002a" + variables +
                               " keys=22 time=0:00.801001\n"))
        << text;
    const Result<RunScript> read = ParseRun(text, "run");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->keys, keys);
    // The loop indexes both lists by the size of one, so a difference in size has to stop the test
    // here.
    ASSERT_EQ(read->checks.size(), checks.size());
    for (std::size_t i = 0; i < checks.size(); ++i) {
        EXPECT_EQ(read->checks[i].keysBefore, checks[i].keysBefore);
        EXPECT_EQ(read->checks.Check(i), checks.Check(i));
    }
    // Where each check is, and the key before it: line 2 comes before any key.
    EXPECT_EQ(read->checks[0].line, 2);
    // 0 stands for no key before the check, since lines count from 1.
    EXPECT_EQ(read->checks[0].keyLine, 0);
    EXPECT_EQ(read->checks[1].line, 4);
    EXPECT_EQ(read->checks[1].keyLine, 3);
    EXPECT_EQ(read->checks[2].keyLine, 6);
    EXPECT_EQ(ScriptKeys(text), keys);
}

// The last line would be a sound check in a run, but no header comes first, so it adds no check
// and raises no error.
TEST(RunFile, APlainScriptsCommentsAreOnlyComments) {
    const Result<RunScript> read = ParseRun("# check this out\nSpace\n# check 0123456789abcdef\n", "plain");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->keys, ScriptKeys("Space"));
    EXPECT_TRUE(read->checks.empty());
}

TEST(RunFile, ADamagedRunFailsWithItsLine) {
    const std::string header = "# zoklad run 1, Zok Lad 1.0.0\n";
    struct Case {
        std::string text;
        std::string message;
    };
    const Case cases[] = {
        {header + "# check 0123456789abcdeX heroX=1\n",
         "r.keys: line 2: a check is 16 hex digits (0-9, a-f), not \"0123456789abcdeX\""},
        {header + "# check\n", "r.keys: line 2: a check is 16 hex digits (0-9, a-f), not \"\""},
        {header + "Space\n# check 0123456789abcdef heroX=1e\x1b\n",
         "r.keys: line 3: a check's value is name=number, not \"heroX=1e\\x1b\""},
        {header + "# check 0123456789abcdef heroX=inf\n",
         "r.keys: line 2: a check's value is name=number, not \"heroX=inf\""},
        {header + "# check 0123456789abcdef =1\n", "r.keys: line 2: a check's value is name=number, not \"=1\""},
        {header + "# check 0123456789abcdef\nSpace\n# check 0123456789abcdef\n# check 0123456789abcdef\n",
         "r.keys: line 5: a second check after the same key"},
        {"# zoklad run 3, Zok Lad 9.0.0\n", "r.keys: line 1: run format 3 is newer than this game reads (2)"},
        {"# zoklad run x\n", "r.keys: line 1: the run's format is a whole number, not \"x\""},
        {header + "Lefty\n", "r.keys: line 2: unknown key \"Lefty\""},
    };
    for (const Case& c : cases) {
        const Result<RunScript> read = ParseRun(c.text, "r.keys");
        EXPECT_FALSE(read.ok()) << c.text;
        EXPECT_EQ(read.error(), c.message) << c.text;
    }
}

}  // namespace
