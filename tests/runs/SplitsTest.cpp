// The game's splits and how it went, from whole games played by the real
// program: in the state file, and under --verify --splits.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/GameTime.h"
#include "tests/TestSupport.h"

namespace {

// Runs one table of scripts through the program twice over: once headless, reading the splits from
// the state file, and once recorded and then verified, reading them from the printed output. The
// constants here build on one another and are initialised from top to bottom, so each must stay
// above those that use it.
const std::string kFixtures = std::string(ZOKLAD_SOURCE_DIR) + "/tests/fixtures/";
const std::string kWin = ReadFile(kExample);

// The script up to, and without, `end`.
std::string Before(const std::string& script, const std::string& end) { return script.substr(0, script.find(end)); }

struct Case {
    const char* what;
    // Key script text, not a file name; the second test writes it to a file first.
    std::string script;
    // Each split as --verify --splits lists it; the state file holds the same.
    std::vector<std::string> splits;
    std::string verdict;  // of its recording
};

const std::vector<std::string> kStage1 = {"  0:00.00 key 1: title page left", "  0:00.00 key 2: briefing left"};

// Takes the first list by value, so the shared constants passed in stay as they are.
std::vector<std::string> With(std::vector<std::string> splits, const std::vector<std::string>& more) {
    splits.insert(splits.end(), more.begin(), more.end());
    return splits;
}

// Keys 27, 28 and 29 share 0:04.84: leaving the win screen and the briefing adds no game time. The
// verdict's "won in" is the time of the escape.
const std::vector<std::string> kWon =
    With(kStage1, {"  0:04.64 key 25: box killed", "  0:04.84 key 27: escaped", "  0:04.84 key 28: win screen left",
                   "  0:04.84 key 29: briefing left"});

// Running out of keys adds no split, while Esc adds a "quit" one. So the example cut before Esc
// lists just kWon, and its verdict says "stopped" where the full script's says "quit", both at
// 0:06.51.
const Case kCases[] = {
    {"won, then quit in stage 2", kWin, With(kWon, {"  0:06.51 key 34: quit"}),
     "34 keys, 5 checks, won in 0:04.84, then quit at 0:06.51"},
    {"won, then out of keys in stage 2", Before(kWin, "Esc"), kWon,
     "33 keys, 5 checks, won in 0:04.84, then stopped at 0:06.51"},
    // The run stops where the win screen waits for a key: the game went no further.
    {"out of keys on the win screen", Before(kWin, "Enter Enter"),
     With(kStage1, {"  0:04.64 key 25: box killed", "  0:04.84 key 27: escaped"}), "27 keys, 3 checks, won in 0:04.84"},
    {"a fatal fall", ReadFile(kFixtures + "fall.keys"),
     With(kStage1, {"  0:08.18 key 36: fell", "  0:08.18 key 37: death scene left"}),
     "37 keys, 4 checks, fell at 0:08.18"},
    {"Esc at once", "Space Enter Esc", With(kStage1, {"  0:00.00 key 3: quit"}), "3 keys, 3 checks, quit at 0:00.00"},
    {"out of keys on the briefing",
     "Space",
     {"  0:00.00 key 1: title page left"},
     "1 keys, 2 checks, stopped at 0:00.00"},
};

class Splits : public ::testing::Test {
protected:
    // Made anew for each test but shared by the cases inside it, which reuse the same two file
    // names in turn.
    const ScratchFolder scratch_;
};

TEST_F(Splits, TheStateFileHoldsEachWithItsKeyAndTime) {
    for (const Case& c : kCases) {
        const HeadlessRun run = RunHeadless({"--keys", c.script});
        ASSERT_EQ(run.status, 0) << c.what << ": " << run.stderrText;
        const nlohmann::json& splits = run.state.at("splits");
        ASSERT_TRUE(splits.is_array()) << c.what;
        std::vector<std::string> listed;
        for (const nlohmann::json& split : splits) {
            const std::uint64_t delayTotal = split.at("delayTotal").get<std::uint64_t>();
            // The readable time must agree with the raw delay total stored beside it.
            EXPECT_EQ(split.at("time"), GameTimeText(delayTotal)) << c.what << ": " << split;
            // Rebuilt in the layout that --splits prints, two leading blanks included, so one
            // expected list serves both tests.
            listed.push_back("  " + split.at("time").get<std::string>() + " key " +
                             std::to_string(split.at("key").get<int>()) + ": " + split.at("split").get<std::string>());
        }
        EXPECT_EQ(listed, c.splits) << c.what;
        EXPECT_EQ(run.state.at("time"), GameTimeText(run.state.at("delayTotal").get<std::uint64_t>())) << c.what;
    }
}

TEST_F(Splits, VerifySaysHowTheGameWentAndListsThemUnderItsLine) {
    for (const Case& c : kCases) {
        const std::string script = (scratch_ / "script.keys").string(), run = (scratch_ / "run.keys").string();
        WriteFile(script, c.script);
        // Verifying needs a recording with its checks, so the plain script is played once to make
        // one.
        ASSERT_EQ(RunProgram({"--headless", "--keys-file", script, "--record", run}).status, 0) << c.what;
        // Grows in two steps: the verdict line alone is what plain --verify prints, then the split
        // lines are appended for --splits. Both outputs must therefore begin with the same line.
        std::string expected = run + ": verified: " + c.verdict + "\n";
        const ProgramRun plain = RunProgram({"--verify", run});
        EXPECT_EQ(plain.status, 0) << c.what << ": " << plain.err;
        EXPECT_EQ(plain.out, expected) << c.what;
        for (const std::string& split : c.splits) expected += split + "\n";
        const ProgramRun split = RunProgram({"--verify", "--splits", run});
        EXPECT_EQ(split.status, 0) << c.what << ": " << split.err;
        EXPECT_EQ(split.out, expected) << c.what;
    }
}

}  // namespace
