// The page's runs on the real game: a linked run's verdict, said as the link
// opens, whether it ended as recorded, held to its checks or went apart, and
// where a game played from it no longer matches it as it plays on; a link asked
// for in the middle of a move, made once the game is at rest; and what the
// screen shows, told as it changes.
#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "game/Game.h"
#include "game/GameState.h"
#include "runs/GameCheck.h"
#include "runs/KeyScript.h"
#include "runs/PageRuns.h"
#include "runs/RunFile.h"
#include "runs/ScreenText.h"
#include "screen/Platform.h"
#include "tests/TestSupport.h"

namespace {

constexpr SessionGame kGame{PlayGame, GameVariables, ResetGameState};

struct Shared {
    std::string run;
    std::string check;
};

// What the page would show: the verdict lines in order, the links made, and
// what it told of the screen.
struct Shown {
    std::vector<std::string> verdicts;
    std::vector<Shared> shares;
    std::vector<ScreenText> screens;

    PageRunLines Lines() {
        return {[this](const std::string& line) { verdicts.push_back(line); },
                [this](const std::string& run, const std::string& check) {
                    shares.push_back({run, check});
                },
                [this](const ScreenText& text) { screens.push_back(text); }};
    }
};

// The run of a script as the page records it, and its end's check.
std::pair<std::string, std::string> Recorded(const std::string& script) {
    const Result<RunScript> keys = ParseRun(script, "test");
    EXPECT_TRUE(keys.ok()) << keys.error();
    Shown shown;
    PageRuns runs(kGame, shown.Lines());
    HeadlessBackend headless;
    EXPECT_EQ(runs.Play(headless, {*keys, {}}).fault, "");
    return {runs.Session().Run(), HashText(runs.Session().CheckNow().hash)};
}

TEST(PageRuns, ALinkedRunIsToldAtOnceWhetherItHolds) {
    const auto [run, end] = Recorded("Space Enter PgDn Right Right Right Space Down Up");
    const std::string wrong = end.substr(0, 15) + (end[15] == '0' ? "1" : "0");
    std::string edited = run;
    const std::size_t lastCheck = edited.rfind("# check ") + 8;
    edited[lastCheck] = edited[lastCheck] == '0' ? '1' : '0';

    struct Case {
        const char* name;
        std::string keys;
        std::optional<std::string> check;
        std::vector<std::string> verdicts;
        std::optional<std::string> playedOn;  // said as well once it is played
    };
    const Case cases[] = {
        {"as recorded", run, end, {"\u2713 The run ended as recorded."}, std::nullopt},
        {"its checks alone", run, std::nullopt, {"\u2713 The run held to its recording's checks."}, std::nullopt},
        {"another end",
         run,
         wrong,
         {"\u2717 The run did not end as recorded: after key 9 the check is " + end + ", not " + wrong + "."},
         std::nullopt},
        {"a check changed",
         edited,
         end,
         {"\u2717 The run went apart from its recording after key 9 (line 5)."},
         "\u2717 The run no longer matches its recording after key 9 (line 5): the screen differs (check " +
             edited.substr(lastCheck, 16) + " \u2260 " + end + "); it plays on."},
        {"no keys, and the title page's check",
         "",
         Recorded("").second,
         {"\u2713 The run ended as recorded."},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown;
        PageRuns runs(kGame, shown.Lines());
        HeadlessBackend headless;
        const LinkRun link = ReadLinkRun(c.keys, c.check, [](const std::string& line) { ADD_FAILURE() << line; });
        runs.Verify(link);
        EXPECT_EQ(shown.verdicts, c.verdicts);
        EXPECT_EQ(runs.Play(headless, link).fault, "");
        std::vector<std::string> played = c.verdicts;
        if (c.playedOn) played.push_back(*c.playedOn);
        EXPECT_EQ(shown.verdicts, played);
    }
}

TEST(PageRuns, ALinkAskedForMidMoveIsMadeAtRestAndEndsWithTheCheckItGives) {
    Shown shown;
    PageRuns runs(kGame, shown.Lines());
    ObservingBackend live;
    std::optional<std::size_t> readMidMove;
    live.onPause = [&](double) {
        if (readMidMove) return;
        readMidMove = KeysRead().size();
        runs.Share();
        EXPECT_TRUE(shown.shares.empty()) << "shared in the middle of a move";
    };
    const Result<RunScript> keys = ParseRun("Space Enter PgDn Right Right", "test");
    ASSERT_TRUE(keys.ok()) << keys.error();
    EXPECT_EQ(runs.Play(live, {*keys, {}}).fault, "");
    ASSERT_TRUE(readMidMove);
    ASSERT_EQ(shown.shares.size(), 1U);
    const Shared& shared = shown.shares[0];
    const Result<RunScript> linked = ParseRun(shared.run, "the link");
    ASSERT_TRUE(linked.ok()) << linked.error();
    EXPECT_EQ(linked->keys.size(), *readMidMove);
    ASSERT_FALSE(linked->checks.empty());
    EXPECT_EQ(linked->checks.back().keysBefore, *readMidMove);
    EXPECT_EQ(HashText(linked->checks.back().hash), shared.check);
    EXPECT_EQ(Recorded(FormatKeyScript(linked->keys)).second, shared.check);
}

TEST(PageRuns, WhatTheScreenShowsIsToldAsItChangesWithEachTextScreensRows) {
    const std::string brief = "BRIEF\nKILL THE BOX, THEN ZOK JUMP TO SAFETY!!!1!1!!\n";
    const ScreenText title{"the title page", ""};
    const ScreenText play{"the game in play", ""};
    struct Case {
        const char* name;
        std::string keys;
        std::vector<ScreenText> told;
    };
    const Case cases[] = {
        {"won, then quit in stage 2",
         ReadFile(kExample),
         {title,
          {"a briefing", brief},
          play,
          {"the win screen", "YOU SUCK!!!1!\nAND WIN!!11!\n"},
          {"a briefing", "BRIEF\n"},
          play}},
        // The death scene is a picture, with no text.
        {"a fatal fall",
         ReadFile(std::string(ZOKLAD_SOURCE_DIR) + "/tests/fixtures/fall.keys"),
         {title, {"a briefing", brief}, play, {"the death scene", ""}}},
        {"out of keys on the title page", "", {title}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Shown shown;
        PageRuns runs(kGame, shown.Lines());
        HeadlessBackend headless;
        const LinkRun link = ReadLinkRun(c.keys, std::nullopt, [](const std::string& line) { ADD_FAILURE() << line; });
        EXPECT_EQ(runs.Play(headless, link).fault, "");
        ASSERT_EQ(shown.screens.size(), c.told.size());
        // Its rows that hold anything, each without the blanks after it.
        const std::string& titleRows = shown.screens[0].rows;
        EXPECT_NE(titleRows.find("\nPress any key to continue...\n"), std::string::npos) << titleRows;
        EXPECT_EQ(titleRows.find("\n\n"), std::string::npos) << titleRows;
        EXPECT_EQ(titleRows.find(" \n"), std::string::npos) << titleRows;
        shown.screens[0].rows.clear();
        for (std::size_t i = 0; i < c.told.size(); ++i) {
            EXPECT_EQ(shown.screens[i].shows, c.told[i].shows) << i;
            EXPECT_EQ(shown.screens[i].rows, c.told[i].rows) << i;
        }
    }
}

}  // namespace
