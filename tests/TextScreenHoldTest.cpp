// A replay's text screens: the game asks its backend to hold a text screen up
// only when it waits for any key there and the next key is typed ahead; the
// keys it reads stay the same, in the same order.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/Game.h"
#include "game/TitleScreen.h"
#include "platform/KeyScript.h"
#include "screen/KeyCodes.h"
#include "screen/Platform.h"
#include "screen/Services.h"
#include "tests/TestSupport.h"

namespace {

// Notes the top text row of each screen held up; live keys come
// from `live` when the typed-ahead ones are used up, then the run stops.
struct Watcher final : Backend {
    std::vector<KeyText> live;
    std::vector<KeyText> pressed;  // already waiting when the game first looks
    std::vector<std::string> heldOn;
    void PumpEvents(KeyBuffer& keys) override {
        for (const KeyText& key : pressed) keys.Push(key);
        pressed.clear();
    }
    void Pause(double) override {}
    void AwaitInput(KeyBuffer& keys) override {
        if (live.empty()) throw RunStop{false};
        keys.Push(live.front());
        live.erase(live.begin());
    }
    void LingerOnTextScreen() override { heldOn.push_back(ActiveScreen().TextRows()[0]); }
};

class TextScreenHold : public ::testing::Test {
protected:
    void SetUp() override { ResetPlatform(); }
    void TearDown() override { UseBackend(nullptr); }
    Watcher watcher;
};

TEST_F(TextScreenHold, EveryTextScreenOfAReplayIsHeldAndNothingElse) {
    const std::vector<Key> keys =
        ParseKeyScript(ReadFile(std::string(ZOKLAD_SOURCE_DIR) + "/examples/win.keys"), "win.keys");
    UseBackend(&watcher);
    TypeAhead(keys);
    EXPECT_THROW(PlayGame(), RunStop);
    // The title page, the first briefing, the win screen and the second briefing;
    // none of the play loop's keys.
    EXPECT_EQ(watcher.heldOn, (std::vector<std::string>{"", "BRIEF", "YOU SUCK!!!1!", "BRIEF"}));
    EXPECT_EQ(KeysRead(), keys);
}

TEST_F(TextScreenHold, LiveKeysAreNeverHeldBack) {
    watcher.live = {OrdinaryKey(keycode::kSpace), OrdinaryKey(keycode::kEnter)};
    UseBackend(&watcher);
    EXPECT_THROW(PlayGame(), RunStop);
    EXPECT_TRUE(watcher.heldOn.empty());
    EXPECT_EQ(KeysRead(), (std::vector<Key>{OrdinaryKey(keycode::kSpace), OrdinaryKey(keycode::kEnter)}));
}

TEST_F(TextScreenHold, OnlyWhileTypedAheadKeysLast) {
    // The title's key is typed ahead, the briefing's comes live.
    watcher.live = {OrdinaryKey('x')};
    UseBackend(&watcher);
    TypeAhead({OrdinaryKey(keycode::kSpace)});
    EXPECT_THROW(PlayGame(), RunStop);
    EXPECT_EQ(watcher.heldOn.size(), 1u);
    EXPECT_EQ(KeysRead(), (std::vector<Key>{OrdinaryKey(keycode::kSpace), OrdinaryKey('x')}));
}

TEST_F(TextScreenHold, AKeyFromTheKeyboardAlreadyWaitingSkipsTheHold) {
    watcher.pressed = {OrdinaryKey('x')};
    UseBackend(&watcher);
    TypeAhead({OrdinaryKey(keycode::kSpace)});
    EXPECT_THROW(PlayGame(), RunStop);
    EXPECT_TRUE(watcher.heldOn.empty());
    // The typed-ahead key still comes first.
    EXPECT_EQ(KeysRead(), (std::vector<Key>{OrdinaryKey(keycode::kSpace), OrdinaryKey('x')}));
}

}  // namespace
