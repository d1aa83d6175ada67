// The services the game calls: the order in which it reads keys, its pacing,
// and a replay's text screens, which the game asks its backend to hold up only
// when it waits for any key there and the next key is typed ahead; the keys it
// reads stay the same, in the same order.
#include <gtest/gtest.h>

#include <numeric>
#include <string>
#include <vector>

#include "game/Game.h"
#include "game/GameState.h"
#include "game/TitleScreen.h"
#include "runs/KeyScript.h"
#include "screen/KeyCodes.h"
#include "screen/Platform.h"
#include "screen/Services.h"
#include "tests/TestSupport.h"

namespace {

TEST(ReadKey, TypedAheadKeysComeFirstAndHaveNoLimit) {
    ResetPlatform();
    ObservingBackend live;
    live.Type({OrdinaryKey('L')});
    UsingBackend using_(live);
    std::vector<Key> script;
    for (int i = 0; i < 40; ++i) script.push_back(OrdinaryKey('s'));
    TypeAhead(script);
    for (int i = 0; i < 40; ++i) EXPECT_EQ(ReadKey(), "s") << i;
    EXPECT_EQ(ReadKey(), "L");
    EXPECT_THROW(ReadKey(), RunStop);  // nothing left: the backend's wait
    EXPECT_EQ(KeysRead().size(), 41u);
}

TEST(ReadKey, AKeyThatArrivesDuringTheWaitIsReadByTheNextRead) {
    ResetPlatform();
    ObservingBackend player;
    player.onAwait = [&] {
        if (player.Awaits() == 1) player.Type({OrdinaryKey('w')});  // pressed at the first wait only
    };
    UsingBackend using_(player);
    EXPECT_EQ(ReadKey(), "");  // the read that waited still answers nothing
    EXPECT_EQ(player.Awaits(), 1);
    EXPECT_EQ(ReadKey(), "w");
    EXPECT_EQ(player.Awaits(), 1);  // a waiting key is read without a wait
    EXPECT_THROW(ReadKey(), RunStop);
    EXPECT_EQ(KeysRead(), std::vector<Key>{OrdinaryKey('w')});
}

TEST(NextKey, PollsPastTheReadThatWaited) {
    ResetPlatform();
    ObservingBackend player;
    player.onAwait = [&] {
        if (player.Awaits() == 1) player.Type({ExtendedKey(keycode::kUp)});
    };
    UsingBackend using_(player);
    EXPECT_EQ(NextKey(), ExtendedKey(keycode::kUp));
    EXPECT_EQ(player.Awaits(), 1);
    EXPECT_EQ(KeysRead().size(), 1u);
}

TEST(Delay, CountsEveryIterationIntoTheTotal) {
    ResetPlatform();
    ObservingBackend clock;
    UsingBackend using_(clock);
    Delay(1000);
    Delay(40000);
    Delay(0);
    Delay(2.5f);  // a counted loop from 1 to 2.5 runs twice
    EXPECT_EQ(DelayTotal(), 41002u);
    EXPECT_EQ(std::accumulate(clock.Pauses().begin(), clock.Pauses().end(), 0.0), 41002);
}

// Notes the top text row of each screen held up; live keys come one at each
// wait once the typed-ahead ones are used up, then the run stops.
class TextScreenHold : public ::testing::Test {
protected:
    void SetUp() override {
        ResetPlatform();
        ResetGameState();
        watcher.onLinger = [this] { heldOn.push_back(ActiveScreen().TextRows()[0]); };
        watcher.onAwait = [this] {
            if (live.empty()) return;
            watcher.Type({live.front()});
            live.erase(live.begin());
        };
    }
    ObservingBackend watcher;
    std::vector<KeyText> live;
    std::vector<std::string> heldOn;
};

TEST_F(TextScreenHold, EveryTextScreenOfAReplayIsHeldAndNothingElse) {
    const Result<std::vector<Key>> keys =
        ParseKeyScript(ReadFile(std::string(ZOKLAD_SOURCE_DIR) + "/examples/win.keys"), "win.keys");
    ASSERT_TRUE(keys.ok()) << keys.error();
    UsingBackend using_(watcher);
    TypeAhead(*keys);
    EXPECT_THROW(PlayGame(), RunStop);
    // The title page, the first briefing, the win screen and the second briefing;
    // none of the play loop's keys.
    EXPECT_EQ(heldOn, (std::vector<std::string>{"", "BRIEF", "YOU SUCK!!!1!", "BRIEF"}));
    EXPECT_EQ(KeysRead(), *keys);
}

TEST_F(TextScreenHold, LiveKeysAreNeverHeldBack) {
    live = {OrdinaryKey(keycode::kSpace), OrdinaryKey(keycode::kEnter)};
    UsingBackend using_(watcher);
    EXPECT_THROW(PlayGame(), RunStop);
    EXPECT_TRUE(heldOn.empty());
    EXPECT_EQ(KeysRead(), (std::vector<Key>{OrdinaryKey(keycode::kSpace), OrdinaryKey(keycode::kEnter)}));
}

TEST_F(TextScreenHold, OnlyWhileTypedAheadKeysLast) {
    // The title's key is typed ahead, the briefing's comes live.
    live = {OrdinaryKey('x')};
    UsingBackend using_(watcher);
    TypeAhead({OrdinaryKey(keycode::kSpace)});
    EXPECT_THROW(PlayGame(), RunStop);
    EXPECT_EQ(heldOn.size(), 1u);
    EXPECT_EQ(KeysRead(), (std::vector<Key>{OrdinaryKey(keycode::kSpace), OrdinaryKey('x')}));
}

TEST_F(TextScreenHold, AKeyFromTheKeyboardAlreadyWaitingSkipsTheHold) {
    watcher.Type({OrdinaryKey('x')});  // already waiting when the game first looks
    UsingBackend using_(watcher);
    TypeAhead({OrdinaryKey(keycode::kSpace)});
    EXPECT_THROW(PlayGame(), RunStop);
    EXPECT_TRUE(heldOn.empty());
    // The typed-ahead key still comes first.
    EXPECT_EQ(KeysRead(), (std::vector<Key>{OrdinaryKey(keycode::kSpace), OrdinaryKey('x')}));
}

}  // namespace
