#include "backends/sdl/SdlDisplay.h"

#include <algorithm>
#include <cstdlib>

namespace {

constexpr int kAssumedRefreshHz = 60;

// Left to itself SDL falls back on drivers that show nothing; a player with no
// display is better told so, and pointed to --headless.
constexpr const char* kInvisibleDrivers[] = {"offscreen", "dummy", "evdev"};

bool WorthTrying(const char* driver) {
    for (const char* invisible : kInvisibleDrivers) {
        if (SDL_strcasecmp(driver, invisible) == 0) return false;
    }
    // Wayland cannot be reached without its runtime folder, and trying prints a
    // complaint of its own ahead of ours.
    return SDL_strcasecmp(driver, "wayland") != 0 || std::getenv("XDG_RUNTIME_DIR") != nullptr;
}

bool StartVideo() {
    if (SDL_GetHint(SDL_HINT_VIDEODRIVER)) return SDL_Init(SDL_INIT_VIDEO) == 0;  // the player's own choice
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) {
        const char* driver = SDL_GetVideoDriver(i);
        if (!WorthTrying(driver)) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
    }
    SDL_SetError("No available video device");
    return false;
}

// The smallest the player can make the window; the picture shrinks with it.
constexpr int kSmallestWidth = 160, kSmallestHeight = 120;
// What a desktop that cannot be measured is taken to be: nothing shrinks.
constexpr WindowSize kUnknownDesktop{1 << 14, 1 << 14};

// The display the player is at, as the pointer tells; the first where it tells nothing.
int PointerDisplay() {
    SDL_Point pointer{};
    SDL_GetGlobalMouseState(&pointer.x, &pointer.y);
    return std::max(0, SDL_GetPointDisplayIndex(&pointer));
}

WindowSize Desktop(int display) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return kUnknownDesktop;
    return {usable.w, usable.h};
}

// The left and top of the window manager's frame around the window as SDL knows
// them: none without a window manager.
SDL_Point FrameBorders(SDL_Window* window) {
    int top = 0, left = 0;
    if (SDL_GetWindowBordersSize(window, &top, &left, nullptr, nullptr) != 0) return {0, 0};
    return {left, top};
}

}  // namespace

std::unique_ptr<SdlDisplay> SdlDisplay::Open(const WindowSettings& settings,
                                             const std::function<void(std::string_view)>& say, std::string& error) {
    std::unique_ptr<SdlDisplay> display(new SdlDisplay);
    if (!display->Create(settings, say)) {
        error = std::string("cannot open a window (") + SDL_GetError() +
                "); run with --headless --keys-file FILE to play without one";
        return nullptr;
    }
    return display;
}

bool SdlDisplay::Create(const WindowSettings& settings, const std::function<void(std::string_view)>& say) {
    if (!StartVideo()) return false;
    videoStarted_ = true;
    // Without gamepads the keyboard still plays.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    // Opened on the display the player is at, and planned against that one.
    display_ = PointerDisplay();
    const WindowPlan plan = PlanWindow(settings, Desktop(display_));
    if (!plan.note.empty() && say) say(plan.note);
    scaling_ = plan.scaling;
    windowed_ = plan.windowSize;
    if (!CreateWindowAndRenderer()) return false;
    if (plan.fullScreen) StartFullScreen();
    SDL_StartTextInput();
    return true;
}

void SdlDisplay::SetTitle(const TitleNotes& notes) { SDL_SetWindowTitle(window_.get(), WindowTitle(notes).c_str()); }

// Always as a window first: full screen is entered the same way whether at the
// start or by Alt+Enter.
bool SdlDisplay::CreateWindowAndRenderer() {
    window_.reset(SDL_CreateWindow(WindowTitle({}).c_str(), SDL_WINDOWPOS_CENTERED_DISPLAY(display_),
                                   SDL_WINDOWPOS_CENTERED_DISPLAY(display_), windowed_.width, windowed_.height,
                                   SDL_WINDOW_RESIZABLE));
    if (!window_) return false;
    SDL_SetWindowMinimumSize(window_.get(), kSmallestWidth, kSmallestHeight);
    picture_ = SdlPicture::For(window_.get());
    return picture_ != nullptr;
}

// The old textures are only handles to what the device lost; the picture is made
// anew (its renderer first let go, as a window takes one at a time) and filled by
// the next Show.
void SdlDisplay::DeviceReset() {
    picture_.reset();
    picture_ = SdlPicture::For(window_.get());
}

// Drawn into once at its first size, the renderer follows the resize like any
// later one; resized before it ever drew, Mesa's X drawable kept the old size
// and the picture came out cut off.
void SdlDisplay::StartFullScreen() {
    picture_->Blank();
    SDL_PumpEvents();
    EnterFullScreen();
}

SdlDisplay::~SdlDisplay() {
    picture_.reset();
    window_.reset();
    if (videoStarted_) SDL_Quit();
}

bool SdlDisplay::FullScreen() const {
    return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlDisplay::Show(const Screen& screen, std::optional<std::uint64_t> shownVersion) {
    if (!picture_) return;  // lost with the device, and not to be had again
    picture_->Show(screen, scaling_,
                   shownVersion ? std::optional<ScreenArea>(screen.ChangedSince(*shownVersion)) : std::nullopt);
}

void SdlDisplay::ToggleFullScreen() {
    if (FullScreen()) {
        LeaveFullScreen();
    } else {
        EnterFullScreen();
    }
}

// Without a window manager nothing resizes a full-screen window, and SDL takes
// it for the display's size all the same; so the window is first made to cover
// the display. With one, the window manager has the last word.
void SdlDisplay::EnterFullScreen() {
    SDL_GetWindowSize(window_.get(), &windowed_.width, &windowed_.height);
    const SDL_Point frame = FrameBorders(window_.get());
    SDL_GetWindowPosition(window_.get(), &frameAt_.x, &frameAt_.y);
    frameAt_ = {frameAt_.x - frame.x, frameAt_.y - frame.y};
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_.get())), &bounds) == 0) {
        SDL_SetWindowPosition(window_.get(), bounds.x, bounds.y);
        SDL_SetWindowSize(window_.get(), bounds.w, bounds.h);
    }
    SDL_SetWindowFullscreen(window_.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
    SDL_ShowCursor(SDL_DISABLE);
}

void SdlDisplay::LeaveFullScreen() {
    SDL_SetWindowFullscreen(window_.get(), 0);
    SDL_SetWindowSize(window_.get(), windowed_.width, windowed_.height);
    // SDL moves the frame by the borders it knows now, which just after full
    // screen may still be none: asked with the difference, the frame goes back
    // where it was, and the window inside it too.
    const SDL_Point frame = FrameBorders(window_.get());
    SDL_SetWindowPosition(window_.get(), frameAt_.x + frame.x, frameAt_.y + frame.y);
    SDL_ShowCursor(SDL_ENABLE);
}

StoredSettings SdlDisplay::Remembered() const {
    WindowSize size = windowed_;
    if (!FullScreen()) SDL_GetWindowSize(window_.get(), &size.width, &size.height);
    return {FullScreen(), size, scaling_};
}

std::chrono::nanoseconds SdlDisplay::FrameTime() const {
    SDL_DisplayMode mode;
    int hz = kAssumedRefreshHz;
    const int display = SDL_GetWindowDisplayIndex(window_.get());
    if (display >= 0 && SDL_GetDesktopDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0) {
        hz = mode.refresh_rate;
    }
    return std::chrono::nanoseconds(std::chrono::seconds(1)) / hz;
}
