#include "runner/WindowPlay.h"

#include <string>

#include "screen/Backend.h"
#include "window/Controls.h"

namespace {

constexpr const char* kNewGameOffer = "Enter plays again, Esc quits";

// The window as the game's backend, with the game's keys in its title while the
// game has read no key: until the first leaves the title page, and again once
// every key is taken back.
class TitlePageKeys final : public Backend {
public:
    explicit TitlePageKeys(Window& window) : window_(window), hint_(TitlePageHint()) { window_.SetHint(hint_); }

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
        const bool up = KeysRead().empty();
        if (up == up_) return;
        up_ = up;
        window_.SetHint(up ? std::string_view(hint_) : std::string_view());
    }

    Window& window_;
    const std::string hint_;
    bool up_ = true;
};

}  // namespace

RunOutcome PlayInWindow(Window& window, const Game& game, bool again, MoveLine& moves, std::vector<Key> typedAhead,
                        const WindowGames& games) {
    for (;;) {
        TitlePageKeys live(window);
        // A replay after a take back is over in moments; the window sees a stop
        // signal once it is, and the recording then holds every key that stands.
        HeadlessBackend replay;
        RunOutcome outcome =
            PlayTakingBack(game.play, game.reset, replay, live, moves, std::move(typedAhead), games.started);
        if (games.ended) games.ended(outcome);
        if (!again || !outcome.ended || !window.AwaitNewGame(kNewGameOffer)) return outcome;
        moves = MoveLine();
        typedAhead.clear();
    }
}
