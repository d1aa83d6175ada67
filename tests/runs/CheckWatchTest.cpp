// A replay held to its run's checks: each compared where the game is about to
// read the key after it, the first that fails told at once and the rest left,
// the end compared with the run's; and a replay of the real program that goes
// apart says so and plays on.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "runs/CheckWatch.h"
#include "screen/Keyboard.h"
#include "screen/Platform.h"
#include "screen/Services.h"
#include "tests/TestSupport.h"

namespace {

// The game's variables as the test has them now.
StateFields now;
StateFields Now() { return now; }

StateFields HeroAt(float x) { return {{"heroX", x}}; }

struct At {
    std::size_t keysBefore;
    float x;
    int keyLine = 0;
};

// Checks taken after each's keys with the hero at its x, on the screen as it stands.
RunChecks ChecksAt(const std::vector<At>& ats) {
    RunChecks checks;
    for (const At& at : ats) {
        const GameCheck check = CheckOf(HeroAt(at.x), ActiveScreen());
        EXPECT_TRUE(checks.Add({at.keysBefore, check.hash, 0, at.keyLine}, check.fields, std::nullopt));
    }
    return checks;
}

// Reads `keys` keys, the hero standing at the count read so far, each after
// the watch has been told the game is about to read it.
void ReadKeys(CheckWatch& watch, std::size_t keys) {
    for (std::size_t read = 0; read < keys; ++read) {
        now = HeroAt(static_cast<float>(KeysRead().size()));
        watch.AtKeyRead();
        ReadKey();
    }
    now = HeroAt(static_cast<float>(KeysRead().size()));
}

// A fresh run with ten keys typed ahead.
void FreshRun() {
    ResetPlatform();
    TypeAhead(std::vector<Key>(10, Key(OrdinaryKey('x'))));
}

// A watch of `checks` that notes each difference it tells in `told`.
CheckWatch Watching(RunChecks checks, std::size_t keys, std::vector<RunDifference>& told) {
    return CheckWatch(std::move(checks), keys, Now, [&told](const RunDifference& d) { told.push_back(d); });
}

TEST(CheckWatch, TheFirstCheckThatFailsIsToldAtOnceAndTheRestAreLeft) {
    FreshRun();
    std::vector<RunDifference> told;
    // The check after key 4 says the hero stood at 40.
    CheckWatch watch = Watching(ChecksAt({{0, 0}, {2, 2}, {4, 40, 3}, {5, 50}}), 6, told);
    ReadKeys(watch, 5);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].afterKeys, 4u);
    EXPECT_EQ(told[0].keyLine, 3);
    EXPECT_EQ(told[0].what, "heroX 40 \u2260 4");
    // The check after key 5 fails too, but the replay has gone apart already.
    watch.AtKeyRead();
    watch.AtEnd(true);
    EXPECT_EQ(told.size(), 1u);
    ASSERT_TRUE(watch.Difference());
    EXPECT_EQ(watch.Difference()->afterKeys, 4u);
}

TEST(CheckWatch, AtTheEndAGameThatEndedItselfIsHeldToTheRun) {
    struct Case {
        const char* what;
        std::vector<At> checks;
        std::size_t runKeys, read;
        bool ended;
        std::optional<std::string> told;       // what differs, if anything
        std::optional<std::size_t> unreached;  // else the first check the replay stopped before
    };
    FreshRun();  // the checks are of its screen, which stays blank
    const Case cases[] = {
        {"ended before the run's last key",
         {{0, 0}, {3, 3}},
         5,
         3,
         true,
         "the game ended there, 2 keys before the run did",
         std::nullopt},
        {"ended, and its last check holds", {{0, 0}, {3, 3}}, 3, 3, true, std::nullopt, std::nullopt},
        {"ended, and its last check fails", {{0, 0}, {3, 9}}, 3, 3, true, "heroX 9 \u2260 3", std::nullopt},
        {"stopped by the window before the run's end", {{0, 0}, {3, 3}}, 5, 2, false, std::nullopt, 3},
        {"a plain script, which may go on past the game's end", {}, 5, 3, true, std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FreshRun();
        std::vector<RunDifference> told;
        CheckWatch watch = Watching(ChecksAt(c.checks), c.runKeys, told);
        // A game ends itself only right after it reads a key: the watch hears of no further read.
        ReadKeys(watch, c.read);
        watch.AtEnd(c.ended);
        if (!c.told) {
            EXPECT_TRUE(told.empty()) << told.front().what;
            ASSERT_EQ(watch.Unreached() != nullptr, c.unreached.has_value());
            if (c.unreached) {
                EXPECT_EQ(watch.Unreached()->keysBefore, *c.unreached);
            }
            continue;
        }
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].what, *c.told);
        EXPECT_EQ(told[0].afterKeys, c.read);
    }
}

TEST(CheckWatch, WhereTextNamesTheKeyAndItsLine) {
    EXPECT_EQ(WhereText({0, 0, ""}), "before the first key");
    EXPECT_EQ(WhereText({7, 0, ""}), "after key 7");
    EXPECT_EQ(WhereText({1204, 80, ""}), "after key 1,204 (line 80)");
}

TEST_F(Runs, AReplayThatGoesApartSaysSoAtOnceAndPlaysOn) {
    const std::string edited = Write("edited.keys", EditKey(Record(Toggles()), 150, "x"));
    const HeadlessRun replay = RunHeadless({"--keys-file", edited});
    EXPECT_EQ(replay.status, 0);
    EXPECT_EQ(replay.stderrText, "zoklad: the run no longer matches \"" + edited +
                                     "\" after key 200 (line 19): stance 0 \u2260 1; it plays on\n");
    EXPECT_EQ(replay.state.at("stance"), 1);  // all 252 keys were played
    EXPECT_EQ(RunHeadless({"--keys-file", edited}).stateFile,
              RunHeadless({"--keys", EditKey(Toggles(), 150, "x")}).stateFile);
}

}  // namespace
