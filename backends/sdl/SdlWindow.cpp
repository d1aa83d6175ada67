#include "backends/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "backends/sdl/SdlDisplay.h"
#include "backends/sdl/SdlEvents.h"
#include "backends/sdl/SdlGamepads.h"
#include "backends/sdl/XlibWatch.h"
#include "screen/KeyCodes.h"
#include "screen/Screen.h"
#include "window/Notices.h"
#include "window/OverlayStack.h"
#include "window/Pacer.h"
#include "window/PlayControls.h"
#include "window/TimelineOverlay.h"
#include "window/WindowKeys.h"
#include "window/WindowPointer.h"
#include "window/WindowTitle.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waiting for a key wakes this often even with nothing happening, so a signal
// that slipped past the wait is still seen in time.
constexpr int kKeyWaitSliceMs = 100;

Pacer::Time Now() { return std::chrono::duration_cast<Pacer::Time>(Clock::now().time_since_epoch()); }

class SdlWindow final : public Window {
public:
    SdlWindow(std::unique_ptr<SdlDisplay> display, const Screen& screen, const WindowSettings& settings,
              WindowCallbacks callbacks)
        : display_(std::move(display)),
          screen_(screen),
          callbacks_(std::move(callbacks)),
          keys_(settings.keys),
          frameTime_(display_->FrameTime()),
          pacer_(Now, std::bind_front(&SdlWindow::Sleep, this), settings.speed),
          notices_(GameArgb()),
          controls_(pacer_, callbacks_, title_, &notices_) {
        screen_.TrackChanges();  // only what changed since the last showing is drawn again
    }
    // Closing what is gone would only make requests of a window or a connection
    // that are no more.
    ~SdlWindow() override {
        if (WindowLost()) static_cast<void>(display_.release());
    }
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    std::optional<StoredSettings> Remembered() const override {
        if (WindowLost()) return std::nullopt;
        return display_->Remembered();
    }

    // A run watched, paused, stands here exactly, about to read a key.
    void PumpEvents(KeyBuffer& keys) override {
        if (Tick() && watched_) pacer_.AwaitKeyRead();
        MoveKeys(keys);
    }

    // Events are handled at least once, however late it is already.
    void Pause(double iterations) override {
        if (Tick()) pacer_.Pause(iterations);
    }

    void AwaitInput(KeyBuffer& keys) override;

    void SetHint(std::string_view hint) override {
        title_.SetHint(std::string(hint));
        ShowTitle();
    }

    bool AwaitNewGame(std::string_view offer) override;

    void SetProgress(std::string_view progress) override {
        title_.SetProgress(std::string(progress));
        ShowTitle();
    }

    void Watch(WatchedRun* run) override;

    // Live keys are never held back: this is only asked for when the next key the
    // game reads is a typed-ahead one, and a key from the keyboard ends it.
    void LingerOnTextScreen() override {
        if (Stale()) Show();
        if (Tick()) pacer_.Hold([this] { return !arrived_.empty(); });
    }

    void ShowNote(const std::string& note) override {
        title_.SetRunNote(note);
        if (!note.empty()) notices_.WentApart(note, Now());
        ShowTitle();
    }

private:
    // The screen changed since it was shown, or what lies over it.
    bool Stale() const {
        return !shownVersion_ || *shownVersion_ != screen_.Version() ||
               (timeline_ && timeline_->Stale(display_->PictureArea(), Now())) ||
               notices_.Stale(display_->PictureArea(), Now());
    }
    void Show();
    // Whether the game under way goes on, as HandleEvents. A game that leaves
    // is not shown: its screen starts again with its versions from naught, and
    // what was shown of the old one would pass for the new one's.
    bool Tick() {
        const bool goesOn = HandleEvents(nullptr);
        if (goesOn) ShowIfDue();
        ShowTitle();
        return goesOn;
    }
    // The pacer and the title as the run watched has them now.
    void FollowWatch();
    // How long a wait for the player may sleep before it looks again.
    int WaitSliceMs() const;
    void ShowTitle() {
        FollowWatch();
        if (auto text = title_.Changed(Now())) display_->SetTitle(*text);
    }
    void WaitForInput();
    void ShowIfDue();
    void Sleep(Pacer::Time wake);
    // False once a take back or redo has taken the game elsewhere.
    bool HandleEvents(const SDL_Event* first);
    void Take(const SDL_Event& event, std::vector<WindowEvent>& batch, std::vector<PointerEvent>& pointer);
    void MoveKeys(KeyBuffer& keys);

    std::unique_ptr<SdlDisplay> display_;
    SdlGamepads gamepads_;
    const Screen& screen_;
    const WindowCallbacks callbacks_;
    const KeyMap keys_;
    const Clock::duration frameTime_;
    std::optional<std::uint64_t> shownVersion_;  // none: the window needs drawing whatever changed
    Clock::time_point nextFrame_{};
    Pacer pacer_;
    WindowTitle title_;
    Notices notices_;
    PlayControls controls_;
    std::vector<KeyText> arrived_;
    bool watchingConnection_ = false;
    WatchedRun* watched_ = nullptr;
    std::optional<TimelineOverlay> timeline_;    // while a run is watched
    std::optional<std::uint64_t> watchVersion_;  // as the pacer and the title follow it
    OverlayStack overlays_;                      // the timeline, and a notice above it
};

void SdlWindow::Watch(WatchedRun* run) {
    watched_ = run;
    watchVersion_.reset();
    display_->WantPointer(run != nullptr);
    if (run) {
        timeline_.emplace(*run, GameArgb(), Now());
        FollowWatch();
    } else {
        timeline_.reset();
        shownVersion_.reset();  // drawn again without it
        pacer_.SetPaused(false);
        title_.SetProgress({});
        title_.SetState({});
    }
    ShowTitle();
}

void SdlWindow::FollowWatch() {
    if (!watched_ || watchVersion_ == watched_->Version()) return;
    watchVersion_ = watched_->Version();
    pacer_.SetPaused(!watched_->Playing());
    title_.SetProgress(watched_->Title());
    title_.SetState(watched_->Note());
}

// A fading overlay is drawn at every frame, and nothing once it has faded.
int SdlWindow::WaitSliceMs() const {
    if (!Stale()) return kKeyWaitSliceMs;
    const auto frame = std::chrono::duration_cast<std::chrono::milliseconds>(frameTime_).count();
    return std::clamp(static_cast<int>(frame), 1, kKeyWaitSliceMs);
}

void SdlWindow::AwaitInput(KeyBuffer& keys) {
    WaitForInput();
    MoveKeys(keys);
}

// Until something has happened, with the screen shown as it stands.
void SdlWindow::WaitForInput() {
    if (Stale()) Show();
    // Time spent waiting for the player is not the game running late.
    pacer_.Restart();
    if (arrived_.empty()) {
        SDL_Event event;
        while (!SDL_WaitEventTimeout(&event, WaitSliceMs())) {
            if (WindowLost()) break;
            ShowIfDue();
            ShowTitle();
        }
        HandleEvents(WindowLost() ? nullptr : &event);
    }
}

bool SdlWindow::AwaitNewGame(std::string_view offer) {
    const KeyText enter = OrdinaryKey(keycode::kEnter);
    const KeyText esc = OrdinaryKey(keycode::kEsc);
    SetHint(offer);
    notices_.GameEnded(offer, Now());
    try {
        // Whatever was pressed while the game ended was meant for the game.
        HandleEvents(nullptr);
        arrived_.clear();
        for (;;) {
            WaitForInput();
            for (const KeyText& key : arrived_) {
                if (key == esc) return false;
                if (key != enter) continue;
                arrived_.clear();
                shownVersion_.reset();
                SetHint({});
                return true;
            }
            arrived_.clear();
        }
    } catch (const RunStop&) {
        return false;
    }
}

void SdlWindow::Show() {
    const PictureRect picture = display_->PictureArea();
    const Pacer::Time now = Now();
    display_->Show(
        screen_, shownVersion_,
        overlays_.Over({timeline_ ? timeline_->Image(picture, now) : nullptr, notices_.Image(picture, now)}));
    shownVersion_ = screen_.Version();
    nextFrame_ = Clock::now() + frameTime_;
}

void SdlWindow::ShowIfDue() {
    if (Stale() && Clock::now() >= nextFrame_) Show();
}

// Sleeps on the event queue, so a key or a close ends the sleep early, and no
// later than the next frame while the screen has changed; the queue only counts
// whole milliseconds, and a finer rest is a plain sleep.
void SdlWindow::Sleep(Pacer::Time wake) {
    Clock::time_point until{std::chrono::duration_cast<Clock::duration>(wake)};
    if (Stale()) until = std::min(until, nextFrame_);
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now());
    if (remaining.count() >= 1) {
        SDL_WaitEventTimeout(nullptr, static_cast<int>(remaining.count()));
    } else {
        std::this_thread::sleep_until(until);
    }
    Tick();
}

// Everything waiting goes in one batch: a keypad key's digit comes as a second
// event right behind its key press, and only together do they tell what it was.
bool SdlWindow::HandleEvents(const SDL_Event* first) {
    std::vector<WindowEvent> batch;
    std::vector<PointerEvent> pointer;
    if (first) Take(*first, batch, pointer);
    SDL_Event event;
    while (SDL_PollEvent(&event)) Take(event, batch, pointer);
    if (WindowLost()) {
        if (callbacks_.say) {
            callbacks_.say("the window is gone (destroyed from outside, or its display lost); the game ends here");
        }
        throw RunStop{false};
    }
    WindowInput input = watched_ ? MapWatchEvents(batch) : MapWindowEvents(batch, keys_);
    if (timeline_) {
        for (const PointerEvent& moved : pointer) {
            const std::vector<WatchAsk> asks = timeline_->Pointer(moved, display_->PictureArea(), Now());
            input.watchAsks.insert(input.watchAsks.end(), asks.begin(), asks.end());
        }
    }
    if (input.toggleFullScreen) {
        display_->ToggleFullScreen();
        shownVersion_.reset();
    }
    // The screen as the game has drawn it so far, whether or not it is shown yet.
    if (callbacks_.screenshot) {
        for (int i = 0; i < input.screenshots; ++i) {
            const std::string saved = callbacks_.screenshot(screen_);
            title_.SetNotice(saved, Now());
            notices_.Saved(saved, Now());
        }
    }
    // A take back or a seek that starts the game again drops the rest of the
    // batch with the keys waiting: they came before the game was back.
    const auto leaving = [this] {
        arrived_.clear();
        shownVersion_.reset();
    };
    if (watched_ && !input.watchAsks.empty() && watched_->Ask(input.watchAsks)) {
        leaving();
        pacer_.Restart();
        return false;
    }
    if (controls_.Take(input.runnerKeys, Now(), leaving)) return false;
    // The buffer cannot take more than this before the game reads from it again,
    // so a key held through a long pause queues no more than the buffer would.
    for (const KeyText& key : input.keys) {
        if (arrived_.size() < KeyBuffer::kCapacity) arrived_.push_back(key);
    }
    return true;
}

void SdlWindow::Take(const SDL_Event& event, std::vector<WindowEvent>& batch, std::vector<PointerEvent>& pointer) {
    // SDL turns Ctrl+C and SIGTERM into a quit as well as the close button.
    if (event.type == SDL_QUIT) throw RunStop{false};
    if (event.type == SDL_WINDOWEVENT && !watchingConnection_) {
        SurviveCutConnection(event.window.windowID);
        watchingConnection_ = true;
    }
    if (event.type == SDL_WINDOWEVENT) display_->FitFrame(callbacks_.say);
    if (auto moved = ToPointerEvent(event)) pointer.push_back(display_->InPixels(*moved));
    if (event.type == SDL_RENDER_DEVICE_RESET) {
        display_->DeviceReset();
        shownVersion_.reset();
    } else if (event.type == SDL_RENDER_TARGETS_RESET ||
               (event.type == SDL_WINDOWEVENT && (event.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                                  event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))) {
        shownVersion_.reset();
    } else if (auto windowEvent = ToWindowEvent(event)) {
        batch.push_back(*windowEvent);
    } else if (auto stick = gamepads_.Handle(event)) {
        batch.push_back(*stick);
    }
}

void SdlWindow::MoveKeys(KeyBuffer& keys) {
    for (const KeyText& key : arrived_) keys.Push(key);
    arrived_.clear();
}

}  // namespace

Result<std::unique_ptr<Window>> OpenSdlWindow(const WindowSettings& settings, const Screen& screen,
                                              WindowCallbacks callbacks) {
    WatchXErrors();
    Result<std::unique_ptr<SdlDisplay>> display = SdlDisplay::Open(settings, callbacks.say);
    if (!display) return Failure{display.error()};
    return std::unique_ptr<Window>(
        std::make_unique<SdlWindow>(std::move(*display), screen, settings, std::move(callbacks)));
}
