/*
 * Puts a window in front of a game session, either for playing or for watching a run that the
 * player may take over. While a game is played live, each wait or pause the game asks for first
 * brings the window's title up to date, then goes on to the window. The title state lasts for one
 * game, as a fresh wrapper is made for each.
 */
#include "runner/WindowPlay.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "messages/GameTime.h"
#include "screen/Backend.h"
#include "window/Controls.h"

namespace {

constexpr const char* kNewGameOffer = "Enter plays again, Esc quits";

// The window as the game's backend, with the game's keys in its title while the
// game has read no key (until the first leaves the title page, and again once
// every key is taken back), and the game's time once it has.
class LiveTitle final : public Backend {
public:
    // Sets the hint here because up_ starts true, so Look would see no change before the first
    // key.
    explicit LiveTitle(Window& window) : window_(window), hint_(TitlePageHint()) { window_.SetHint(hint_); }
    ~LiveTitle() override { window_.SetProgress({}); }
    LiveTitle(const LiveTitle&) = delete;
    LiveTitle& operator=(const LiveTitle&) = delete;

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
        if (up != up_) {
            up_ = up;
            window_.SetHint(up ? std::string_view(hint_) : std::string_view());
            if (up) window_.SetProgress({});
            time_.reset();
        }
        // An empty time_ differs from every total, so even a total of 0 is shown once after the
        // first key; later calls skip an unchanged time.
        if (!up && DelayTotal() != time_) {
            time_ = DelayTotal();
            window_.SetProgress(GameTimeText(*time_));
        }
    }

    Window& window_;
    const std::string hint_;
    bool up_ = true;
    std::optional<std::uint64_t> time_;  // as the title has it
};

}  // namespace

RunOutcome PlayInWindow(Window& window, RunSession& session, bool again, TypedAhead typedAhead,
                        const std::function<void(const RunOutcome& outcome)>& ended) {
    for (;;) {
        LiveTitle live(window);
        RunOutcome outcome = session.Play(live, std::move(typedAhead));
        if (ended) ended(outcome);
        // The offer is made while `live` still exists, so its destructor has not yet cleared the
        // finished game's time.
        if (!again || !outcome.ended || !window.AwaitNewGame(kNewGameOffer)) return outcome;
        // The keys were moved into the game just played; the next one starts with none.
        typedAhead = {};
    }
}

RunOutcome WatchInWindow(Window& window, RunSession& session, const TypedAhead& run, Watching& watching,
                         const std::function<void(const RunOutcome& outcome)>& ended) {
    window.Watch(&watching);
    RunOutcome watched = session.Watch(window, run, watching);
    window.Watch(nullptr);
    // Without a takeover, `ended` is not called.
    if (!watching.TakenOverAt()) return watched;
    LiveTitle live(window);
    RunOutcome outcome = session.TakeOver(live, run, {watching.Film().EndCheck(), *watching.TakenOverAt()});
    if (ended) ended(outcome);
    return outcome;
}
