#include "backends/sdl/SdlDisplay.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "runner/SettingsFile.h"
#include "screen/Palette.h"

namespace {

constexpr const char* kTitle = "Zok Lad";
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

WindowSize Desktop() {
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) return kUnknownDesktop;
    return {usable.w, usable.h};
}

constexpr std::array<std::uint32_t, 16> PaletteArgb() {
    std::array<std::uint32_t, 16> argb{};
    std::transform(kPalette.begin(), kPalette.end(), argb.begin(), [](Rgb c) {
        return 0xff000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | std::uint32_t{c.b};
    });
    return argb;
}

constexpr std::array<std::uint32_t, 16> kArgb = PaletteArgb();

}  // namespace

std::unique_ptr<SdlDisplay> SdlDisplay::Open(const WindowSettings& settings, std::string& error) {
    std::unique_ptr<SdlDisplay> display(new SdlDisplay);
    if (!display->Create(settings)) {
        error = std::string("cannot open a window (") + SDL_GetError() +
                "); run with --headless --keys-file FILE to play without one";
        return nullptr;
    }
    return display;
}

bool SdlDisplay::Create(const WindowSettings& settings) {
    if (!StartVideo()) return false;
    videoStarted_ = true;
    // Without gamepads the keyboard still plays.
    SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);

    const StoredSettings stored =
        settings.settingsFile.empty() ? StoredSettings{} : LoadSettings(settings.settingsFile);
    const WindowPlan plan = PlanWindow(settings, stored, Desktop());
    if (!plan.note.empty()) std::fprintf(stderr, "zoklad: %s\n", plan.note.c_str());
    scaling_ = plan.scaling;
    windowed_ = plan.windowSize;
    if (!CreateWindowAndRenderer()) return false;
    if (plan.fullScreen) StartFullScreen();
    SDL_StartTextInput();
    return true;
}

void SdlDisplay::SetTitleNote(const std::string& note) {
    SDL_SetWindowTitle(window_.get(), note.empty() ? kTitle : (std::string(kTitle) + " - " + note).c_str());
}

// Always as a window first: full screen is entered the same way whether at the
// start or by Alt+Enter.
bool SdlDisplay::CreateWindowAndRenderer() {
    window_.reset(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, windowed_.width,
                                   windowed_.height, SDL_WINDOW_RESIZABLE));
    if (!window_) return false;
    SDL_SetWindowMinimumSize(window_.get(), kSmallestWidth, kSmallestHeight);
    // No vsync: a present that waited for the display would stretch the game's pauses.
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (!renderer_) return false;
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     Screen::kWidth, Screen::kHeight));
    if (!texture_) return false;
    SDL_SetTextureScaleMode(texture_.get(), SDL_ScaleModeNearest);
    return true;
}

// Drawn into once at its first size, the renderer follows the resize like any
// later one; resized before it ever drew, Mesa's X drawable kept the old size
// and the picture came out cut off.
void SdlDisplay::StartFullScreen() {
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_.get());
    SDL_RenderPresent(renderer_.get());
    SDL_PumpEvents();
    EnterFullScreen();
}

SdlDisplay::~SdlDisplay() {
    sharp_.reset();
    texture_.reset();
    renderer_.reset();
    window_.reset();
    if (videoStarted_) SDL_Quit();
}

bool SdlDisplay::FullScreen() const {
    return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

// Drawn into what the window really measures, which is not always what was
// asked: a window manager may have resized it, or there is none to do so.
void SdlDisplay::Show(const Screen& screen) {
    const auto& pixels = screen.Pixels();
    std::transform(pixels.begin(), pixels.end(), rgb_.begin(), [](std::uint8_t index) { return kArgb[index & 15]; });
    SDL_UpdateTexture(texture_.get(), nullptr, rgb_.data(), Screen::kWidth * sizeof(std::uint32_t));
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
    const PictureLayout layout = FitPicture(scaling_, std::max(1, width), std::max(1, height));

    SDL_Texture* picture = texture_.get();
    // Where the whole multiple fills the area, crisp pixels are all there is to it.
    const bool wholeMultiple =
        layout.area.w == Screen::kWidth * layout.factor && layout.area.h == Screen::kHeight * layout.factor;
    if (scaling_ == Scaling::Sharp && !wholeMultiple) {
        if (SDL_Texture* sharp = SharpTexture(layout.factor)) {
            SDL_SetRenderTarget(renderer_.get(), sharp);
            SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
            SDL_SetRenderTarget(renderer_.get(), nullptr);
            picture = sharp;
        }
    }
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_.get());
    const SDL_Rect area{layout.area.x, layout.area.y, layout.area.w, layout.area.h};
    SDL_RenderCopy(renderer_.get(), picture, nullptr, &area);
    SDL_RenderPresent(renderer_.get());
}

// The screen at a whole multiple with crisp pixels, which is then smoothed the
// rest of the way: no pixel blurs by more than one of the display's. Null where
// the renderer cannot draw into a texture; the picture is then drawn nearest.
SDL_Texture* SdlDisplay::SharpTexture(int factor) {
    if (factor != sharpFactor_) {
        sharpFactor_ = factor;
        sharp_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                       Screen::kWidth * factor, Screen::kHeight * factor));
        if (sharp_) SDL_SetTextureScaleMode(sharp_.get(), SDL_ScaleModeLinear);
    }
    return sharp_.get();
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
    SDL_GetWindowPosition(window_.get(), &windowedAt_.x, &windowedAt_.y);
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
    SDL_SetWindowPosition(window_.get(), windowedAt_.x, windowedAt_.y);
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
