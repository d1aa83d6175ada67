// A replay's text screens: the game asks its backend to hold a text screen up
// only when it waits for any key there and the next key is typed ahead; the
// keys it reads stay the same, in the same order.
#include <gtest/gtest.h>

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
