// The game in a window, on a window of the test's own: the title page's keys in
// its title while the game has read no key, moves taken back, the session's
// notes shown, and another game offered where the game itself ended one.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "runner/WindowPlay.h"
#include "runs/RunChecks.h"
#include "runs/RunSession.h"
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
    std::vector<std::string> hints;     // each set in turn
    std::vector<std::string> offers;    // each made in turn
    std::vector<std::string> notes;     // each shown in turn
    std::vector<std::string> progress;  // each set in turn
    std::vector<bool> watched;          // each Watch in turn: a run, or none
    WatchedRun* run = nullptr;

    void PumpEvents(KeyBuffer&) override {}
    void Pause(double) override {}
    void AwaitInput(KeyBuffer& keys) override {
        if (steps.empty()) throw RunStop{false};
        const Step step = steps.front();
        steps.pop_front();
        step(keys);
    }
    void ShowNote(const std::string& note) override { notes.push_back(note); }
    std::optional<StoredSettings> Remembered() const override { return std::nullopt; }
    void SetHint(std::string_view hint) override { hints.emplace_back(hint); }
    void SetProgress(std::string_view text) override { progress.emplace_back(text); }
    void Watch(WatchedRun* watching) override {
        run = watching;
        watched.push_back(watching != nullptr);
    }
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

// Ctrl+Z, as the window reports it; the game starts again once the wait hands back.
Step TakeBack(RunSession& session) {
    return [&session](KeyBuffer&) { session.Move({RunnerKey::TakeBack}); };
}

// A game of the test's own: it reads keys until Esc ends it.
void ReadUntilEsc() {
    while (NextKey() != OrdinaryKey(keycode::kEsc)) {
    }
    EndProgram();
}

StateFields NoVariables() { return {}; }

constexpr SessionGame kGame{ReadUntilEsc, NoVariables, [] {}};

const KeyText kEsc = OrdinaryKey(keycode::kEsc);
const KeyText kSpace = OrdinaryKey(keycode::kSpace);
const KeyText kRight = ExtendedKey(keycode::kRight);

TEST(WindowPlay, TheTitlePagesKeysAreInTheTitleWhileTheGameHasReadNoKey) {
    ScriptedWindow window;
    RunSession session(kGame, false, {});
    window.steps = {Press(kSpace), Press(kRight), TakeBack(session), TakeBack(session), Press(kEsc)};
    const RunOutcome outcome = PlayInWindow(window, session, false, {}, {});
    EXPECT_TRUE(outcome.ended);
    // Gone with the first key, and back once every key is taken back.
    EXPECT_EQ(window.hints, (std::vector<std::string>{TitlePageHint(), "", TitlePageHint()}));
    EXPECT_EQ(KeysRead(), (std::vector<Key>{kEsc}));
    EXPECT_TRUE(window.offers.empty());
}

TEST(WindowPlay, AGameTheGameEndedIsFollowedByAnotherFromAFreshStartWhileThePlayerWants) {
    ScriptedWindow window;
    RunSession session(kGame, false, {});
    window.steps = {Press(kRight), TakeBack(session), Press(kEsc), Press(kRight), Press(kEsc)};
    window.answers = {true};
    std::vector<RunOutcome> ended;
    const RunOutcome outcome = PlayInWindow(window, session, true, {{Key(kSpace)}, {}, 0},
                                            [&](const RunOutcome& end) { ended.push_back(end); });
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(window.offers,
              (std::vector<std::string>{"Enter plays again, Esc quits", "Enter plays again, Esc quits"}));
    ASSERT_EQ(ended.size(), 2u);
    EXPECT_TRUE(ended[0].ended && ended[1].ended);
    // The second game is the player's alone: nothing typed ahead.
    EXPECT_EQ(KeysRead(), (std::vector<Key>{kRight, kEsc}));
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
        RunSession session(kGame, false, {});
        const RunOutcome outcome = PlayInWindow(window, session, c.again, {}, {});
        EXPECT_EQ(outcome.ended, c.ended) << c.what;
        EXPECT_TRUE(window.offers.empty()) << c.what;
        EXPECT_EQ(KeysRead().size(), c.pressed.size()) << c.what;
    }
}

// A replay that goes apart from its run says so in the window while it plays on.
TEST(WindowPlay, TheSessionsNotesAreTheWindows) {
    ResetPlatform();
    const GameCheck wrong{1, NoVariables(), std::nullopt};  // not the blank title page's
    RunChecks checks;
    ASSERT_TRUE(checks.Add({0, wrong.hash}, wrong.fields, std::nullopt));
    ScriptedWindow window;
    window.steps = {Press(kEsc)};
    RunSession session(kGame, false, {});
    const RunOutcome outcome = PlayInWindow(window, session, false, {{Key(kSpace)}, std::move(checks), 1}, {});
    EXPECT_TRUE(outcome.ended);
    EXPECT_EQ(window.notes, std::vector<std::string>{"no longer as recorded before the first key"});
}

}  // namespace
