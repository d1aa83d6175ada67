#include "runner/WindowPlay.h"

#include <string>
#include <utility>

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
    void ShowNote(const std::string& note) override { window_.ShowNote(note); }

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

RunOutcome PlayInWindow(Window& window, RunSession& session, bool again, TypedAhead typedAhead,
                        const std::function<void(const RunOutcome& outcome)>& ended) {
    for (;;) {
        TitlePageKeys live(window);
        RunOutcome outcome = session.Play(live, std::move(typedAhead));
        if (ended) ended(outcome);
        if (!again || !outcome.ended || !window.AwaitNewGame(kNewGameOffer)) return outcome;
        typedAhead = {};
    }
}
