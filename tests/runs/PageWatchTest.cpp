// The page's watch of a linked run: a link's #at= read as --at reads its value,
// the watch's steps as the page asks, and the game played under it, stopped as
// soon as the page asks for another moment, seen only from the moment it was
// sought at, its time and moments told as they go.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/GameState.h"
#include "runs/PageRuns.h"
#include "runs/PageWatch.h"
#include "screen/Platform.h"
#include "tests/TestSupport.h"

namespace {

constexpr SessionGame kGame{PlayGame, GameVariables, ResetGameState};

TEST(PageWatch, ALinksAtIsAMomentOfItsRunOrSaidAndLeftOut) {
    struct Case {
        std::optional<std::string> at;
        std::optional<std::size_t> read;
        std::string said;
    };
    const auto refused = [](const std::string& at) {
        return "The link's at needs a number of keys from 0 to 9, not \"" + at +
               "\"; the run is watched from its start.";
    };
    const Case cases[] = {
        {std::nullopt, std::nullopt, ""},
        {"0", 0, ""},
        {"9", 9, ""},
        {"10", std::nullopt, refused("10")},
        {"", std::nullopt, refused("")},
        {"-1", std::nullopt, refused("-1")},
        {"2x", std::nullopt, refused("2x")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at.value_or("none"));
        std::string said;
        EXPECT_EQ(ReadLinkAt(c.at, 9, [&said](const std::string& line) { said += line; }), c.read);
        EXPECT_EQ(said, c.said);
    }
}

TEST(PageWatch, StepsAsThePageAsksUntilTheRunIsAllRead) {
    PageWatch played(9, std::nullopt);
    EXPECT_EQ(played.Step(), WatchStep::Play);
    EXPECT_EQ(played.Moment(), 0U);
    played.Reached(4);
    played.PlayOrPause();
    EXPECT_EQ(played.Step(), WatchStep::Show);
    EXPECT_EQ(played.Moment(), 4U);
    played.Reached(6);  // a game no longer played moves nothing
    EXPECT_EQ(played.Moment(), 4U);
    played.Seek(20);
    EXPECT_EQ(played.Moment(), 9U);
    played.PlayOrPause();
    EXPECT_EQ(played.Step(), WatchStep::Play);
    played.Reached(9);
    EXPECT_EQ(played.Step(), WatchStep::Over);
    for (const auto ask : {+[](PageWatch& w) { w.Seek(2); }, +[](PageWatch& w) { w.PlayOrPause(); },
                           +[](PageWatch& w) { w.TakeOver(); }}) {
        ask(played);
        EXPECT_EQ(played.Step(), WatchStep::Over);
        EXPECT_EQ(played.Moment(), 9U);
    }

    PageWatch opened(9, 3);
    EXPECT_EQ(opened.Step(), WatchStep::Show);
    EXPECT_EQ(opened.Moment(), 3U);
    opened.TakeOver();
    EXPECT_EQ(opened.Step(), WatchStep::TakeOver);
    EXPECT_EQ(opened.Moment(), 3U);
}

// A run played under a watch on `live`, from `from`: the moments told, and the
// times told, in order.
struct Watched {
    std::vector<std::size_t> moments;
    std::vector<std::uint64_t> times;
    RunOutcome outcome;
};

Watched PlayWatched(PageWatch& watch, ObservingBackend& live, std::size_t from) {
    const Result<RunScript> run = ParseRun("Space Enter PgDn Right Right Right Space Down Up", "test");
    EXPECT_TRUE(run.ok()) << run.error();
    PageRuns runs(kGame, {[](const std::string&) {}, [](const std::string&, const std::string&) {}, nullptr});
    Watched seen;
    const WatchLines lines{[&seen](std::uint64_t time) { seen.times.push_back(time); },
                           [&seen](std::size_t moment, std::uint64_t) { seen.moments.push_back(moment); }};
    WatchedBackend backend(live, &watch, lines);
    seen.outcome = runs.Play(backend, {*run, {}}, from);
    return seen;
}

TEST(PageWatch, AGameWatchedIsSeenFromItsMomentAndStopsWhenAnotherIsSought) {
    PageWatch watch(9, std::nullopt);
    watch.Seek(4);
    watch.PlayOrPause();
    ObservingBackend live;
    std::optional<std::size_t> firstSeen;
    live.onPause = [&](double) {
        if (!firstSeen) firstSeen = KeysRead().size();
        if (KeysRead().size() == 6) watch.Seek(2);
    };
    const Watched seen = PlayWatched(watch, live, 4);
    EXPECT_FALSE(seen.outcome.ended);
    EXPECT_EQ(seen.outcome.fault, "");
    ASSERT_TRUE(firstSeen);
    EXPECT_GE(*firstSeen, 4U);
    // Sought while it played key 6, it stopped before it reached moment 6.
    EXPECT_EQ(seen.moments, (std::vector<std::size_t>{4, 5}));
    EXPECT_EQ(KeysRead().size(), 6U);
    EXPECT_EQ(watch.Step(), WatchStep::Show);
    EXPECT_EQ(watch.Moment(), 2U);
    ASSERT_FALSE(seen.times.empty());
    for (std::size_t i = 1; i < seen.times.size(); ++i) {
        EXPECT_GE(seen.times[i], seen.times[i - 1] + 10000) << "told again within a hundredth";
    }
}

TEST(PageWatch, AGameThatHasReadTheWholeRunPlaysOnWhateverIsAsked) {
    PageWatch watch(9, std::nullopt);
    ObservingBackend live;
    live.onAwait = [&] { watch.Seek(0); };
    const Watched seen = PlayWatched(watch, live, 0);
    EXPECT_EQ(seen.moments.back(), 9U);
    EXPECT_EQ(watch.Step(), WatchStep::Over);
    EXPECT_EQ(live.Awaits(), 1);  // the player's keys were waited for, and none came
    EXPECT_EQ(KeysRead().size(), 9U);
}

}  // namespace
