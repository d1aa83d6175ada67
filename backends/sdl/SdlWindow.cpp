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
#include "window/Menu.h"
#include "window/MenuOverlay.h"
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

// In the title while the menu is open, for as long as it is.
constexpr const char* kMenuNotice = "menu (Esc goes back to the game)";
constexpr std::chrono::hours kMenuNoticeFor(24);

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
        StoredSettings remembered = display_->Remembered();
        remembered.assignedKeys = assigned_;
        return remembered;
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
               (menuOverlay_ && menuOverlay_->Stale(display_->PictureArea())) ||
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
    // The menu over the game until it closes, `batch` the first events it takes;
    // the game's keys that came after it closed, in the same batch, are the game's.
    void RunMenu(std::vector<WindowEvent> batch);
    // What the menu changed, from `before`.
    void ApplyMenu(const MenuSettings& before, const Menu::Effect& effect);

    std::unique_ptr<SdlDisplay> display_;
    SdlGamepads gamepads_;
    const Screen& screen_;
    const WindowCallbacks callbacks_;
    KeyMap keys_;
    KeyMap assigned_;  // given in the menu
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
    OverlayStack overlays_;                      // the timeline, a notice above it, the menu above all
    std::optional<Menu> menu_;                   // while the menu is open
    std::optional<MenuOverlay> menuOverlay_;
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
    display_->Show(screen_, shownVersion_,
                   overlays_.Over({timeline_ ? timeline_->Image(picture, now) : nullptr, notices_.Image(picture, now),
                                   menuOverlay_ ? &menuOverlay_->Image(picture) : nullptr}));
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
    // What came before F1 is the game's, what came after it the menu's.
    std::optional<std::vector<WindowEvent>> menu;
    if (const auto at = std::find_if(batch.begin(), batch.end(), IsMenuKey); at != batch.end() && !watched_) {
        menu.emplace(at + 1, batch.end());
        batch.erase(at, batch.end());
    }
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
    if (menu) RunMenu(std::move(*menu));
    return true;
}

// The game waits under the menu: no key reaches it, and its clock stands still.
void SdlWindow::RunMenu(std::vector<WindowEvent> batch) {
    const StoredSettings now = display_->Remembered();
    menu_.emplace(MenuSettings{display_->FullScreen(), now.scaling.value_or(kDefaultScaling), pacer_.Speed(),
                               now.palette ? now.palette : &GamePalette(), keys_},
                  callbacks_.keptRuns ? callbacks_.keptRuns() : std::vector<KeptRunItem>{});
    menuOverlay_.emplace(*menu_, GameArgb());
    title_.SetNotice(kMenuNotice, Now(), kMenuNoticeFor);
    const auto close = [this] {
        title_.SetNotice({}, Now());
        ShowTitle();
        menuOverlay_.reset();
        menu_.reset();
        shownVersion_.reset();
        pacer_.Restart();
    };
    try {
        for (;;) {
            for (std::size_t i = 0; i < batch.size(); ++i) {
                const MenuSettings before = menu_->Settings();
                const Menu::Effect effect = menu_->Take(batch[i]);
                ApplyMenu(before, effect);
                if (effect.watch && callbacks_.watchKept) {
                    callbacks_.watchKept(*effect.watch);
                    throw RunStop{false};
                }
                if (!effect.closed) continue;
                close();
                const std::vector<WindowEvent> after(batch.begin() + static_cast<std::ptrdiff_t>(i) + 1, batch.end());
                for (const KeyText& key : MapWindowEvents(after, keys_).keys) {
                    if (arrived_.size() < KeyBuffer::kCapacity) arrived_.push_back(key);
                }
                return;
            }
            batch.clear();
            if (Stale()) Show();
            ShowTitle();
            SDL_Event event;
            std::vector<PointerEvent> pointer;
            if (SDL_WaitEventTimeout(&event, kKeyWaitSliceMs)) Take(event, batch, pointer);
            while (SDL_PollEvent(&event)) Take(event, batch, pointer);
            if (WindowLost()) throw RunStop{false};
        }
    } catch (const RunStop&) {
        close();
        throw;
    }
}

void SdlWindow::ApplyMenu(const MenuSettings& before, const Menu::Effect& effect) {
    const MenuSettings& asked = menu_->Settings();
    if (asked.fullScreen != before.fullScreen) display_->ToggleFullScreen();
    if (asked.scaling != before.scaling || asked.palette != before.palette || asked.fullScreen != before.fullScreen) {
        display_->SetScaling(asked.scaling);
        display_->SetPalette(*asked.palette);
        shownVersion_.reset();
    }
    if (asked.speed != before.speed) {
        controls_.AskSpeed(asked.speed, Now());
        menu_->SetSpeed(pacer_.Speed());
        // The menu shows the speed itself; the title goes on saying the menu is open.
        title_.SetNotice(kMenuNotice, Now(), kMenuNoticeFor);
    }
    if (effect.assigned) {
        keys_ = asked.keys;
        std::erase_if(assigned_, [&](const MovedKey& key) { return key.place == effect.assigned->place; });
        assigned_.push_back(*effect.assigned);
    }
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
