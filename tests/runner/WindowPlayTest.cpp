// The game in a window, on a window of the test's own: the title page's keys in
// its title while the game has read no key, moves taken back, and another game
// offered where the game itself ended one.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "runner/WindowPlay.h"
#include "screen/KeyCodes.h"
#include "screen/Services.h"
#include "window/Controls.h"

namespace {

// What the player does at the window's next wait for a key.
using Step = std::function<void(KeyBuffer& keys)>;

// A window that takes one step at each wait for a key and is closed once it has
// none left; it answers each offer of a new game as told, no once told nothing.
class ScriptedWindow final : public Window {
public:
    std::deque<Step> steps;
    std::deque<bool> answers;
    std::vector<std::string> hints;   // each set in turn
    std::vector<std::string> offers;  // each made in turn

    void PumpEvents(KeyBuffer&) override {}
    void Pause(double) override {}
    void AwaitInput(KeyBuffer& keys) override {
        if (steps.empty()) throw RunStop{false};
        const Step step = steps.front();
        steps.pop_front();
        step(keys);
    }
    std::optional<StoredSettings> Remembered() const override { return std::nullopt; }
    void SetHint(std::string_view hint) override { hints.emplace_back(hint); }
    bool AwaitNewGame(std::string_view offer) override {
        offers.emplace_back(offer);
        if (answers.empty()) return false;
        const bool again = answers.front();
        answers.pop_front();
        return again;
    }
};

Step Press(const KeyText& key) {
    return [key](KeyBuffer& keys) { keys.Push(key); };
}

// Ctrl+Z, as the window hands it to the runner.
Step TakeBack(MoveLine& moves) {
    return [&moves](KeyBuffer&) { MovesAlong(moves)({RunnerKey::TakeBack}); };
}

// A game of the test's own: it reads keys until Esc ends it.
void ReadUntilEsc() {
    while (NextKey() != OrdinaryKey(keycode::kEsc)) {
    }
    EndProgram();
}

const Game kGame{ReadUntilEsc, [] { return StateFields{}; }, [] {}, [] { return WindowIcon{}; }};

const KeyText kEsc = OrdinaryKey(keycode::kEsc);
const KeyText kSpace = OrdinaryKey(keycode::kSpace);
const KeyText kRight = ExtendedKey(keycode::kRight);

TEST(WindowPlay, TheTitlePagesKeysAreInTheTitleWhileTheGameHasReadNoKey) {
    ScriptedWindow window;
    MoveLine moves;
    window.steps = {Press(kSpace), Press(kRight), TakeBack(moves), TakeBack(moves), Press(kEsc)};
    int starts = 0;
    const RunOutcome outcome = PlayInWindow(window, kGame, false, moves, {}, {nullptr, [&] { ++starts; }});
    EXPECT_TRUE(outcome.ended);
    // Gone with the first key, and back once every key is taken back.
    EXPECT_EQ(window.hints, (std::vector<std::string>{TitlePageHint(), "", TitlePageHint()}));
    EXPECT_EQ(starts, 3);  // the game, and its start again at each take back
    EXPECT_EQ(moves.TakenBack(), 2);
    EXPECT_EQ(KeysRead(), (std::vector<Key>{kEsc}));
    EXPECT_TRUE(window.offers.empty());
}

TEST(WindowPlay, AGameTheGameEndedIsFollowedByAnotherFromAFreshStartWhileThePlayerWants) {
    ScriptedWindow window;
    MoveLine moves;
    window.steps = {Press(kRight), TakeBack(moves), Press(kEsc), Press(kRight), Press(kEsc)};
    window.answers = {true};
    std::vector<RunOutcome> ended;
    int starts = 0;
    const RunOutcome outcome = PlayInWindow(window, kGame, true, moves, {Key(kSpace)},
                                            {[&](const RunOutcome& end) { ended.push_back(end); }, [&] { ++starts; }});
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(window.offers,
              (std::vector<std::string>{"Enter plays again, Esc quits", "Enter plays again, Esc quits"}));
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_TRUE(ended[0].ended && ended[1].ended);
    EXPECT_EQ(starts, 3);
    // The second game is the player's alone: nothing typed ahead, nothing taken back.
    EXPECT_EQ(KeysRead(), (std::vector<Key>{kRight, kEsc}));
    EXPECT_EQ(moves.TakenBack(), 0);
    EXPECT_EQ(window.hints.back(), "");
    EXPECT_EQ(std::count(window.hints.begin(), window.hints.end(), TitlePageHint()), 2);
}

TEST(WindowPlay, NoNewGameIsOfferedButAskedForAndWhereTheGameEndedIt) {
    struct Case {
        const char* what;
        bool again;
        std::vector<KeyText> pressed;
        bool ended;
    };
    const Case cases[] = {
        {"not asked for", false, {kSpace, kEsc}, true},
        {"the window closed", true, {kSpace}, false},
    };
    for (const Case& c : cases) {
        ScriptedWindow window;
        for (const KeyText& key : c.pressed) window.steps.push_back(Press(key));
        window.answers = {true};
        MoveLine moves;
        const RunOutcome outcome = PlayInWindow(window, kGame, c.again, moves, {}, {});
        EXPECT_EQ(outcome.ended, c.ended) << c.what;
        EXPECT_TRUE(window.offers.empty()) << c.what;
        EXPECT_EQ(KeysRead().size(), c.pressed.size()) << c.what;
    }
}

}  // namespace
