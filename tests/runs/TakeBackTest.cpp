// Taking back moves on the real game: wherever a move is taken back or played
// again, the run ends exactly where a fresh run of the keys that stand ends,
// screen, state and pauses alike, and its recording replays as those keys.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "game/Game.h"
#include "game/GameState.h"
#include "runs/KeyScript.h"
#include "runs/TakeBack.h"
#include "screen/Platform.h"
#include "screen/Services.h"

namespace {

// The keys of a script that reads; one that does not fails the test.
std::vector<Key> ScriptKeys(std::string_view script) {
    const Result<std::vector<Key>> keys = ParseKeyScript(script, "test");
    EXPECT_TRUE(keys.ok()) << keys.error();
    return keys ? *keys : std::vector<Key>{};
}

// What the player does, in order.
struct Turn {
    std::string keys;                   // a key script: one key at each wait for a key,
    bool together = false;              // or all at once at the next
    std::vector<RunnerKey> moves = {};  // then Ctrl+Z and Ctrl+Y, at the next wait for a key,
    bool midCommand = false;            // or at the first Delay of the last key's command
};

// The player at the keyboard, as a window would hand his presses on: keys at a
// wait for a key, and the moves at a wait or at a Delay, reported to the line;
// a move that takes the game elsewhere drops the keys waiting and hands back
// to the game at once. When he has nothing more to do the run stops.
class Player final : public Backend {
public:
    Player(const std::vector<Turn>& turns, MoveLine& line) : line_(line) {
        for (const Turn& turn : turns) {
            std::vector<KeyText> keys;
            for (const Key& key : ScriptKeys(turn.keys)) keys.push_back(key.Text());
            if (turn.together && !keys.empty()) {
                actions_.push_back({false, keys, {}});
            } else {
                for (const KeyText& key : keys) actions_.push_back({false, {key}, {}});
            }
            if (!turn.moves.empty()) actions_.push_back({turn.midCommand, {}, turn.moves});
        }
    }

    void PumpEvents(KeyBuffer& keys) override {
        for (const KeyText& key : arriving_) keys.Push(key);
        arriving_.clear();
    }
    void Pause(double) override {
        if (!actions_.empty() && actions_.front().atDelay) Act();
    }
    void AwaitInput(KeyBuffer& keys) override {
        while (arriving_.empty() && !actions_.empty() && !actions_.front().atDelay) {
            if (Act()) return;
        }
        if (arriving_.empty()) throw RunStop{false};
        PumpEvents(keys);
    }

private:
    struct Action {
        bool atDelay;
        std::vector<KeyText> keys;
        std::vector<RunnerKey> moves;
    };

    // Whether the game goes elsewhere.
    bool Act() {
        const Action action = actions_.front();
        actions_.pop_front();
        arriving_.insert(arriving_.end(), action.keys.begin(), action.keys.end());
        if (action.moves.empty() || !line_.Move(action.moves)) return false;
        arriving_.clear();
        return true;
    }

    MoveLine& line_;
    std::deque<Action> actions_;
    std::vector<KeyText> arriving_;
};

// Where a run ended.
struct End {
    bool ended = false;
    std::vector<std::pair<std::string, float>> state;
    std::array<std::uint8_t, Screen::kWidth * Screen::kHeight> pixels{};
    std::array<std::string, Screen::kTextRows> text;
    std::uint64_t delays = 0;
    std::vector<Key> read;
};

End EndNow(const RunOutcome& outcome) {
    EXPECT_EQ(outcome.fault, "");
    return {.ended = outcome.ended,
            .state = GameVariables(),
            .pixels = ActiveScreen().Pixels(),
            .text = ActiveScreen().TextRows(),
            .delays = DelayTotal(),
            .read = KeysRead()};
}

// A fresh run of a key script, headless.
End Headless(const std::vector<Key>& keys) {
    ResetPlatform();
    ResetGameState();
    TypeAhead(keys);
    return EndNow(PlayUntilStopped(PlayGame));
}

std::string Rights(int count) {
    std::string keys;
    for (int i = 0; i < count; ++i) keys += "Right ";
    return keys;
}

// The box's test pixel within the small blast's reach, and the fatal fall up to
// its jump.
const std::string kToTheBox = "Space Enter PgDn " + Rights(21);
const std::string kToTheFatalFall =
    "Up Esc PgDn Right Right Up Space Up Left Up " + Rights(16) + "Down Up Up Up Space Up Up Up Up Up";

struct Case {
    const char* name;
    std::vector<Turn> turns;
    std::string standing;  // the keys that stand at the end
    int takenBack;
};

TEST(TakeBack, EachEndsWhereTheKeysThatStandEnd) {
    using enum RunnerKey;
    // clang-format off
    const Case cases[] = {
        {"at the title page there is nothing to take back or play again",
         {{"", false, {TakeBack, Redo}}, {"Space"}}, "Space", 0},
        {"at a briefing: back to the title page",
         {{"Space", false, {TakeBack}}, {"Enter"}}, "Enter", 1},
        {"at the second briefing: back to the win screen",
         {{kToTheBox + "Space Down Up Enter", false, {TakeBack}}, {"Esc"}}, kToTheBox + "Space Down Up Esc", 1},
        {"mid-stage, twice, then another key",
         {{"Space Enter PgDn Right Right Up", false, {TakeBack, TakeBack}}, {"Left"}}, "Space Enter PgDn Right Left", 2},
        {"within a walk: the walk itself is taken back",
         {{"Space Enter PgDn Right Right", false, {TakeBack}, true}, {"Left"}}, "Space Enter PgDn Right Left", 1},
        {"at the win screen: back before the winning jump, and the jump again",
         {{kToTheBox + "Space Down Up", false, {TakeBack}}, {"Up Enter"}}, kToTheBox + "Space Down Up Enter", 1},
        {"within the winning jump",
         {{kToTheBox + "Space Down Up", false, {TakeBack}, true}, {"Left"}}, kToTheBox + "Space Down Left", 1},
        {"at the death scene: back before the fatal jump",
         {{kToTheFatalFall, false, {TakeBack}}, {"Left Esc"}},
         "Up Esc PgDn Right Right Up Space Up Left Up " + Rights(16) + "Down Up Up Up Space Up Up Up Up Left Esc", 1},
        {"within the fatal jump",
         {{kToTheFatalFall, false, {TakeBack}, true}},
         "Up Esc PgDn Right Right Up Space Up Left Up " + Rights(16) + "Down Up Up Up Space Up Up Up Up", 1},
        {"the keys waiting in the buffer are dropped",
         {{"Space Enter PgDn"}, {"Right Right Right Space", true, {TakeBack}, true}, {"Left"}}, "Space Enter PgDn Left", 1},
        {"played again along the line, until another key is played",
         {{"Space Enter PgDn Right Left Up", false, {TakeBack, TakeBack, TakeBack}},
          {"", false, {Redo}}, {"Space", false, {Redo}}},
         "Space Enter PgDn Right Space", 3},
        {"the same key played by hand stays on the line",
         {{"Space Enter PgDn Right Left", false, {TakeBack, TakeBack}}, {"Right", false, {Redo, Redo}}},
         "Space Enter PgDn Right Left", 2},
        {"taken back and played again at once, in one batch",
         {{"Space Enter PgDn Right Left", false, {TakeBack, TakeBack, TakeBack, Redo}}},
         "Space Enter PgDn", 3},
        {"back past the first key goes no further",
         {{"Space Enter", false, {TakeBack, TakeBack, TakeBack}}, {"", false, {Redo}}}, "Space", 2},
    };
    // clang-format on
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<Key> standing = ScriptKeys(c.standing);
        const End want = Headless(standing);

        MoveLine line;
        Player player(c.turns, line);
        HeadlessBackend replay;
        const End got = EndNow(
            PlayTakingBack(PlayGame, ResetGameState, replay, player, [&line] { return line.TakeStartOwed(); }, {}));

        EXPECT_EQ(FormatKeyScript(got.read), FormatKeyScript(standing));
        EXPECT_EQ(got.ended, want.ended);
        EXPECT_EQ(got.state, want.state);
        EXPECT_TRUE(got.pixels == want.pixels) << "the screens differ";
        EXPECT_EQ(got.text, want.text);
        EXPECT_EQ(got.delays, want.delays);
        EXPECT_EQ(line.TakenBack(), c.takenBack);
        // The recording replays as the keys that stand, and says how it was helped.
        const std::string recording = AssistedLine(line.TakenBack()) + FormatKeyScript(got.read);
        EXPECT_EQ(ScriptKeys(recording), standing);
        EXPECT_EQ(recording.starts_with("# assisted: "), c.takenBack > 0);
    }
}

}  // namespace
