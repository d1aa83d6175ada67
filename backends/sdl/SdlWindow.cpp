#include "backends/sdl/SdlWindow.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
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
#include "runner/Screenshots.h"
#include "runner/SettingsFile.h"
#include "screen/Screen.h"
#include "window/WindowKeys.h"

namespace {

using Clock = std::chrono::steady_clock;

// Waiting for a key wakes this often even with nothing happening, so a signal
// that slipped past the wait is still seen in time.
constexpr int kKeyWaitSliceMs = 100;
// Behind by more than this (the game stalled, or the computer did), the game
// carries on from now rather than racing to catch up.
constexpr auto kMaxLag = std::chrono::milliseconds(100);
// How long a text screen stays up before a typed-ahead key takes it away, at speed 1.
constexpr std::chrono::milliseconds kTextScreenLinger(1500);

class SdlWindow final : public Backend {
public:
    SdlWindow(std::unique_ptr<SdlDisplay> display, const Screen& screen, const WindowSettings& settings)
        : display_(std::move(display)),
          screen_(screen),
          speed_(settings.speed),
          settingsFile_(settings.settingsFile),
          runSoFar_(settings.runSoFar),
          frameTime_(display_->FrameTime()) {}
    // Closing what is gone, or asking it its size for the settings, would only
    // make requests of a window or a connection that are no more.
    ~SdlWindow() override {
        if (WindowLost()) {
            static_cast<void>(display_.release());
            return;
        }
        if (!settingsFile_.empty()) SaveSettings(settingsFile_, display_->Remembered());
    }
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    void PumpEvents(KeyBuffer& keys) override {
        HandleEvents(nullptr);
        ShowIfDue();
        MoveKeys(keys);
    }

    void Pause(double iterations) override;
    void AwaitInput(KeyBuffer& keys) override;
    void LingerOnTextScreen() override;
    void ShowNote(const std::string& note) override { display_->SetTitleNote(note); }

private:
    bool Stale() const { return !shownVersion_ || *shownVersion_ != screen_.Version(); }
    void Show();
    void ShowIfDue();
    void RunUntil(Clock::time_point wake, bool untilKey = false);
    void HandleEvents(const SDL_Event* first);
    void Take(const SDL_Event& event, std::vector<WindowEvent>& batch);
    void SleepUntil(Clock::time_point wake);
    void MoveKeys(KeyBuffer& keys);
    void SaveScreenshots(int count) const;

    std::unique_ptr<SdlDisplay> display_;
    SdlGamepads gamepads_;
    const Screen& screen_;
    const double speed_;
    const std::string settingsFile_;
    const std::function<std::string()> runSoFar_;
    const Clock::duration frameTime_;
    std::optional<std::uint64_t> shownVersion_;  // none: the window needs drawing whatever changed
    Clock::time_point nextFrame_{};
    // Where the paced game should be in time. A running sum, so the sleeps'
    // granularity never adds up over many short pauses.
    std::optional<Clock::time_point> deadline_;
    std::vector<KeyText> arrived_;
    bool watchingConnection_ = false;
};

void SdlWindow::Pause(double iterations) {
    const Clock::time_point start = Clock::now();
    if (!deadline_ || start - *deadline_ > kMaxLag) deadline_ = start;
    *deadline_ +=
        std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double, std::micro>(iterations / speed_));
    RunUntil(*deadline_);
}

// Events are handled at least once, however late it is already.
void SdlWindow::RunUntil(Clock::time_point wake, bool untilKey) {
    for (;;) {
        HandleEvents(nullptr);
        ShowIfDue();
        if (Clock::now() >= wake || (untilKey && !arrived_.empty())) return;
        SleepUntil(Stale() ? std::min(wake, nextFrame_) : wake);
    }
}

void SdlWindow::AwaitInput(KeyBuffer& keys) {
    if (Stale()) Show();
    // Time spent waiting for the player is not the game running late.
    deadline_.reset();
    if (arrived_.empty()) {
        SDL_Event event;
        while (!SDL_WaitEventTimeout(&event, kKeyWaitSliceMs)) {
            if (WindowLost()) break;
        }
        HandleEvents(WindowLost() ? nullptr : &event);
    }
    MoveKeys(keys);
}

// Live keys are never held back: this is only asked for when the next key the
// game reads is a typed-ahead one, and a key from the keyboard ends it.
void SdlWindow::LingerOnTextScreen() {
    if (Stale()) Show();
    RunUntil(Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                std::chrono::duration<double, std::milli>(kTextScreenLinger) / speed_),
             true);
    // Time spent showing the screen is not the game running late.
    deadline_.reset();
}

void SdlWindow::Show() {
    display_->Show(screen_);
    shownVersion_ = screen_.Version();
    nextFrame_ = Clock::now() + frameTime_;
}

void SdlWindow::ShowIfDue() {
    if (Stale() && Clock::now() >= nextFrame_) Show();
}

// Everything waiting goes in one batch: a keypad key's digit comes as a second
// event right behind its key press, and only together do they tell what it was.
void SdlWindow::HandleEvents(const SDL_Event* first) {
    std::vector<WindowEvent> batch;
    if (first) Take(*first, batch);
    SDL_Event event;
    while (SDL_PollEvent(&event)) Take(event, batch);
    if (WindowLost()) {
        std::fputs("zoklad: the window is gone (destroyed from outside, or its display lost); the game ends here\n",
                   stderr);
        throw RunStop{false};
    }
    const WindowInput input = MapWindowEvents(batch);
    if (input.toggleFullScreen) {
        display_->ToggleFullScreen();
        shownVersion_.reset();
    }
    SaveScreenshots(input.screenshots);
    // The buffer cannot take more than this before the game reads from it again,
    // so a key held through a long pause queues no more than the buffer would.
    for (const KeyText& key : input.keys) {
        if (arrived_.size() < KeyBuffer::kCapacity) arrived_.push_back(key);
    }
}

void SdlWindow::Take(const SDL_Event& event, std::vector<WindowEvent>& batch) {
    // SDL turns Ctrl+C and SIGTERM into a quit as well as the close button.
    if (event.type == SDL_QUIT) throw RunStop{false};
    if (event.type == SDL_WINDOWEVENT && !watchingConnection_) {
        SurviveCutConnection(event.window.windowID);
        watchingConnection_ = true;
    }
    if (event.type == SDL_WINDOWEVENT &&
        (event.window.event == SDL_WINDOWEVENT_EXPOSED || event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        shownVersion_.reset();
    } else if (auto windowEvent = ToWindowEvent(event)) {
        batch.push_back(*windowEvent);
    } else if (auto stick = gamepads_.Handle(event)) {
        batch.push_back(*stick);
    }
}

// The screen as the game has drawn it so far, whether or not it is shown yet.
void SdlWindow::SaveScreenshots(int count) const {
    for (int i = 0; i < count; ++i) {
        try {
            std::printf("%s\n", SaveScreenshot(screen_, runSoFar_ ? runSoFar_() : std::string()).c_str());
            std::fflush(stdout);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "zoklad: no screenshot: %s\n", e.what());
        }
    }
}

// Sleeps on the event queue, so a key or a close ends the sleep early; the
// queue only counts whole milliseconds, and a finer rest is a plain sleep.
void SdlWindow::SleepUntil(Clock::time_point wake) {
    const auto remaining = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now());
    if (remaining.count() >= 1) {
        SDL_WaitEventTimeout(nullptr, static_cast<int>(remaining.count()));
    } else {
        std::this_thread::sleep_until(wake);
    }
}

void SdlWindow::MoveKeys(KeyBuffer& keys) {
    for (const KeyText& key : arrived_) keys.Push(key);
    arrived_.clear();
}

}  // namespace

std::unique_ptr<Backend> OpenSdlWindow(const WindowSettings& settings, const Screen& screen, std::string& error) {
    WatchXErrors();
    std::unique_ptr<SdlDisplay> display = SdlDisplay::Open(settings, error);
    if (!display) return nullptr;
    return std::make_unique<SdlWindow>(std::move(display), screen, settings);
}
