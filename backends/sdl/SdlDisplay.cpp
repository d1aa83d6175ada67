#include "backends/sdl/SdlDisplay.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "window/WindowTitle.h"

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

// The display the player is at, as the pointer tells; the first where it tells nothing.
int PointerDisplay() {
    SDL_Point pointer{};
    SDL_GetGlobalMouseState(&pointer.x, &pointer.y);
    return std::max(0, SDL_GetPointDisplayIndex(&pointer));
}

std::optional<DesktopArea> Desktop(int display) {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(display, &usable) != 0) return std::nullopt;
    return DesktopArea{usable.x, usable.y, usable.w, usable.h};
}

std::optional<WindowSize> SizeOf(const std::optional<DesktopArea>& desktop) {
    if (!desktop) return std::nullopt;
    return WindowSize{desktop->width, desktop->height};
}

// The window manager's frame around the window as SDL knows it: none without a
// window manager, and none before it has framed the window.
WindowFrame Frame(SDL_Window* window) {
    WindowFrame frame;
    if (SDL_GetWindowBordersSize(window, &frame.top, &frame.left, &frame.bottom, &frame.right) != 0) return {};
    return frame;
}

}  // namespace

Result<std::unique_ptr<SdlDisplay>> SdlDisplay::Open(const WindowSettings& settings,
                                                     const std::function<void(std::string_view)>& say) {
    std::unique_ptr<SdlDisplay> display(new SdlDisplay);
    if (!display->Create(settings, say)) {
        return Failure{std::string("cannot open a window (") + SDL_GetError() +
                       "); run with --headless --keys-file FILE to play without one"};
    }
    return display;
}

bool SdlDisplay::Create(const WindowSettings& settings, const std::function<void(std::string_view)>& say) {
    if (!StartVideo()) return false;
    videoStarted_ = true;
    // Without gamepads the keyboard still plays.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    // Opened on the display the player is at, and planned against that one; the
    // frame comes later.
    display_ = PointerDisplay();
    asked_ = settings;
    desktop_ = Desktop(display_);
    firstPlan_ = PlanWindow(settings, SizeOf(desktop_), {});
    if (!firstPlan_.note.empty() && say) say(firstPlan_.note);
    scaling_ = firstPlan_.scaling;
    palette_ = firstPlan_.palette;
    windowed_ = firstPlan_.windowSize;
    if (!CreateWindowAndRenderer()) return false;
    SetIcon(settings.icon);
    SDL_ShowWindow(window_.get());
    DrawFirstPicture();
    FitFrame(say);
    if (firstPlan_.fullScreen) EnterFullScreen();
    SDL_StartTextInput();
    return true;
}

// Always as a window first: full screen is entered the same way whether at the
// start or by Alt+Enter. Hidden until it has its renderer and icon: an OpenGL
// renderer replaces the window it is given with one of its own kind, and a
// window shown first would flash up and go again.
bool SdlDisplay::CreateWindowAndRenderer() {
    SDL_Point at{static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display_)),
                 static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display_))};
    if (desktop_) {
        const WindowPlace place = PlaceWindow(windowed_, *desktop_, {});
        at = {place.x, place.y};
    }
    window_.reset(SDL_CreateWindow(kGameName, at.x, at.y, windowed_.width, windowed_.height,
                                   SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN));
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

// The game's picture in the desktop's task bar and window switcher.
void SdlDisplay::SetIcon(const WindowIcon& icon) {
    const auto side = static_cast<std::size_t>(icon.side);
    if (side == 0 || icon.colours.size() != side * side) return;
    std::vector<std::uint32_t> argb(icon.colours.size());
    std::transform(icon.colours.begin(), icon.colours.end(), argb.begin(),
                   [](std::uint8_t index) { return GameArgb()[index & 15]; });
    const std::unique_ptr<SDL_Surface, Destroy> surface(SDL_CreateRGBSurfaceWithFormatFrom(
        argb.data(), icon.side, icon.side, 32, icon.side * static_cast<int>(sizeof(std::uint32_t)),
        SDL_PIXELFORMAT_ARGB8888));
    if (surface) SDL_SetWindowIcon(window_.get(), surface.get());
}

// Drawn into once at its first size, the renderer follows any later resize,
// the frame's or full screen's; resized before it ever drew, Mesa's X drawable
// kept the old size and the picture came out cut off. The events that follow
// tell the frame, where there is a window manager quick enough.
void SdlDisplay::DrawFirstPicture() {
    picture_->Blank();
    SDL_PumpEvents();
}

void SdlDisplay::SetTitle(const std::string& title) { SDL_SetWindowTitle(window_.get(), title.c_str()); }

void SdlDisplay::FitFrame(const std::function<void(std::string_view)>& say) {
    if (framed_ || !desktop_ || FullScreen()) return;
    const WindowFrame frame = Frame(window_.get());
    if (frame == WindowFrame{}) return;
    framed_ = true;
    WindowSize size;
    SDL_GetWindowSize(window_.get(), &size.width, &size.height);
    if (size != firstPlan_.windowSize) return;  // the player's own size now
    const WindowPlan plan = PlanWindow(asked_, SizeOf(desktop_), frame);
    if (!plan.note.empty() && plan.note != firstPlan_.note && say) say(plan.note);
    windowed_ = plan.windowSize;
    SDL_SetWindowSize(window_.get(), windowed_.width, windowed_.height);
    const WindowPlace place = PlaceWindow(windowed_, *desktop_, frame);
    SDL_SetWindowPosition(window_.get(), place.x, place.y);
}

SdlDisplay::~SdlDisplay() {
    picture_.reset();
    window_.reset();
    if (videoStarted_) SDL_Quit();
}

bool SdlDisplay::FullScreen() const {
    return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlDisplay::Show(const Screen& screen, std::optional<std::uint64_t> shownVersion, const OverlayImage* overlay) {
    if (!picture_) return;  // lost with the device, and not to be had again
    picture_->Show(screen, scaling_, *palette_,
                   shownVersion ? std::optional<ScreenArea>(screen.ChangedSince(*shownVersion)) : std::nullopt,
                   overlay);
}

PictureRect SdlDisplay::PictureArea() const {
    int width = 0, height = 0;
    SDL_GetWindowSizeInPixels(window_.get(), &width, &height);
    return FitPicture(scaling_, std::max(1, width), std::max(1, height)).area;
}

PointerEvent SdlDisplay::InPixels(PointerEvent event) const {
    int width = 0, height = 0, pixelsWide = 0, pixelsHigh = 0;
    SDL_GetWindowSize(window_.get(), &width, &height);
    SDL_GetWindowSizeInPixels(window_.get(), &pixelsWide, &pixelsHigh);
    if (width > 0 && height > 0) {
        event.x = event.x * pixelsWide / width;
        event.y = event.y * pixelsHigh / height;
    }
    return event;
}

void SdlDisplay::WantPointer(bool wanted) {
    pointerWanted_ = wanted;
    if (FullScreen()) SDL_ShowCursor(wanted ? SDL_ENABLE : SDL_DISABLE);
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
    const WindowFrame frame = Frame(window_.get());
    SDL_GetWindowPosition(window_.get(), &frameAt_.x, &frameAt_.y);
    frameAt_ = {frameAt_.x - frame.left, frameAt_.y - frame.top};
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(std::max(0, SDL_GetWindowDisplayIndex(window_.get())), &bounds) == 0) {
        SDL_SetWindowPosition(window_.get(), bounds.x, bounds.y);
        SDL_SetWindowSize(window_.get(), bounds.w, bounds.h);
    }
    SDL_SetWindowFullscreen(window_.get(), SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (!pointerWanted_) SDL_ShowCursor(SDL_DISABLE);
}

void SdlDisplay::LeaveFullScreen() {
    SDL_SetWindowFullscreen(window_.get(), 0);
    SDL_SetWindowSize(window_.get(), windowed_.width, windowed_.height);
    // SDL moves the frame by the borders it knows now, which just after full
    // screen may still be none: asked with the difference, the frame goes back
    // where it was, and the window inside it too.
    const WindowFrame frame = Frame(window_.get());
    SDL_SetWindowPosition(window_.get(), frameAt_.x + frame.left, frameAt_.y + frame.top);
    SDL_ShowCursor(SDL_ENABLE);
}

StoredSettings SdlDisplay::Remembered() const {
    WindowSize size = windowed_;
    if (!FullScreen()) SDL_GetWindowSize(window_.get(), &size.width, &size.height);
    return {FullScreen(), size, scaling_, palette_, {}};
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
