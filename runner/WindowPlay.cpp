#include "runner/WindowPlay.h"

#include "screen/Backend.h"

namespace {

constexpr const char* kTitlePageKeys = "arrows walk, Up jumps, Down changes stance, Space blasts, Esc quits";
constexpr const char* kNewGameOffer = "Enter plays again, Esc quits";

// The window as the game's backend, with the game's keys in its title until the
// game reads its first key, which leaves the title page.
class TitlePageKeys final : public Backend {
public:
    explicit TitlePageKeys(Window& window) : window_(window) { window_.SetHint(kTitlePageKeys); }

    void PumpEvents(KeyBuffer& keys) override {
        Look();
        window_.PumpEvents(keys);
    }
    void Pause(double iterations) override {
        Look();
        window_.Pause(iterations);
    }
    void AwaitInput(KeyBuffer& keys) override {
        Look();
        window_.AwaitInput(keys);
    }
    void LingerOnTextScreen() override {
        Look();
        window_.LingerOnTextScreen();
    }

private:
    void Look() {
        if (up_ && !KeysRead().empty()) {
            up_ = false;
            window_.SetHint({});
        }
    }

    Window& window_;
    bool up_ = true;
};

}  // namespace

RunOutcome PlayInWindow(Window& window, const Game& game, bool again, const WindowGames& games) {
    for (;;) {
        TitlePageKeys backend(window);
        UseBackend(&backend);
        RunOutcome outcome = PlayUntilStopped(game.play);
        UseBackend(nullptr);
        if (games.ended) games.ended(outcome);
        if (!again || !outcome.ended || !window.AwaitNewGame(kNewGameOffer)) return outcome;
        ResetPlatform();
        game.reset();
        if (games.restarted) games.restarted();
    }
}
