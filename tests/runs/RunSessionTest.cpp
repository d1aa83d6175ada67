// A run session on the real game: a game with moves taken back is recorded as
// the run of the keys that stand, said to be assisted; moves reported between
// games do nothing, and the next game is a run of its own; a replay held to its
// run tells where it went apart, on the backend too while it plays on.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runs/RunFile.h"
#include "runs/RunSession.h"
#include "tests/runs/SessionPlayer.h"

namespace {

// The run of `script` played headless by a session of its own.
std::string RunOf(std::string_view script) {
    RunSession session(kGame, true, {});
    HeadlessBackend headless;
    EXPECT_EQ(session.Play(headless, {ScriptKeys(script), {}, 0}).fault, "");
    return session.Run();
}

TEST(RunSession, AGameTakenBackIsTheRunOfTheKeysThatStandAndTheNextGameARunOfItsOwn) {
    RunSession session(kGame, true, {});
    SessionPlayer player(session,
                         {{"Space"}, {"Enter"}, {"PgDn"}, {"Right"}, {"Right"}, {"", {RunnerKey::TakeBack}}, {"Left"}});
    const RunOutcome outcome = session.Play(player, {});
    EXPECT_EQ(outcome.fault, "");
    EXPECT_FALSE(session.Playing());

    const std::string standing = RunOf("Space Enter PgDn Right Left");
    const std::size_t header = standing.find('\n') + 1;
    EXPECT_EQ(session.Run(), standing.substr(0, header) + "# assisted: 1 move taken back\n" + standing.substr(header));

    // Between games there is nothing to take back, and a new game is helped by nothing.
    EXPECT_FALSE(session.Move({RunnerKey::TakeBack}));
    SessionPlayer next(session, {{"Space"}});
    EXPECT_EQ(session.Play(next, {}).fault, "");
    EXPECT_EQ(session.Run(), RunOf("Space"));
}

TEST(RunSession, AReplayHeldToItsRunTellsWhereItWentApart) {
    const std::string walkRun = RunOf("Space Enter PgDn Right Right Right");
    const Result<RunScript> walk = ParseRun(walkRun, "walk");
    ASSERT_TRUE(walk.ok()) << walk.error();
    // The last check's hash with its last hex digit changed.
    std::string changedRun = walkRun;
    const std::size_t lastHash = changedRun.rfind("# check ") + std::string_view("# check ").size() + 15;
    changedRun[lastHash] = changedRun[lastHash] == '0' ? '1' : '0';
    const Result<RunScript> changed = ParseRun(changedRun, "walk");
    ASSERT_TRUE(changed.ok()) << changed.error();
    const Result<RunScript> quit = ParseRun(RunOf("Space Enter PgDn Esc"), "quit");
    ASSERT_TRUE(quit.ok()) << quit.error();
    std::vector<Key> quitAndMore = quit->keys;
    quitAndMore.insert(quitAndMore.end(), 2, quit->keys.back());

    struct Case {
        const char* name;
        TypedAhead typedAhead;
        std::string what;
        std::size_t afterKeys;
        bool playsOn;
    };
    const Case cases[] = {
        {"a check changed: told at once, as the game plays on",
         {walk->keys, changed->checks, walk->keys.size()},
         "the screen differs",
         walk->keys.size(),
         true},
        {"the game ended before the run did: told at its end",
         {quitAndMore, quit->checks, quitAndMore.size()},
         "the game ended there, 2 keys before the run did",
         quit->keys.size(),
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::pair<RunDifference, bool>> told;
        RunSession session(
            kGame, false,
            {[&told](const RunDifference& difference, bool playsOn) { told.emplace_back(difference, playsOn); }, {}});
        SessionPlayer player(session, {});
        EXPECT_EQ(session.Play(player, c.typedAhead).fault, "");
        ASSERT_EQ(told.size(), 1U);
        EXPECT_TRUE(told[0].first.what.starts_with(c.what)) << told[0].first.what;
        EXPECT_EQ(told[0].first.afterKeys, c.afterKeys);
        EXPECT_EQ(told[0].second, c.playsOn);
        ASSERT_TRUE(session.Difference());
        EXPECT_EQ(session.Difference()->afterKeys, c.afterKeys);
        const std::vector<std::string> notes = {"no longer as recorded " + WhereText(told[0].first)};
        EXPECT_EQ(player.notes, c.playsOn ? notes : std::vector<std::string>{});
    }
}

}  // namespace
