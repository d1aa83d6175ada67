#include "platform/sdl/SdlDisplay.h"

#include <algorithm>
#include <cstdlib>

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

// The window's size when the player names none: twice the screen if that fits.
int AutoScale() {
    SDL_Rect desktop;
    const bool doubleFits = SDL_GetDisplayUsableBounds(0, &desktop) == 0 && 2 * Screen::kWidth <= desktop.w &&
                            2 * Screen::kHeight <= desktop.h;
    return doubleFits ? 2 : 1;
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
        error = std::string("zoklad: cannot open a window (") + SDL_GetError() +
                "); run with --headless to play without one";
        return nullptr;
    }
    return display;
}

bool SdlDisplay::Create(const WindowSettings& settings) {
    if (!StartVideo()) return false;
    videoStarted_ = true;

    const int scale = settings.scale > 0 ? settings.scale : AutoScale();
    const Uint32 flags = settings.windowed ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP;
    window_.reset(SDL_CreateWindow(kTitle, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, Screen::kWidth * scale,
                                   Screen::kHeight * scale, flags));
    if (!window_) return false;
    // No vsync: a present that waited for the display would stretch the game's pauses.
    renderer_.reset(SDL_CreateRenderer(window_.get(), -1, 0));
    if (!renderer_) return false;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
    // The logical size keeps 4:3 at any window size and leaves the rest black.
    if (SDL_RenderSetLogicalSize(renderer_.get(), Screen::kWidth, Screen::kHeight) != 0) return false;
    texture_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                     Screen::kWidth, Screen::kHeight));
    if (!texture_) return false;
    SDL_ShowCursor(FullScreen() ? SDL_DISABLE : SDL_ENABLE);
    SDL_StartTextInput();
    return true;
}

SdlDisplay::~SdlDisplay() {
    texture_.reset();
    renderer_.reset();
    window_.reset();
    if (videoStarted_) SDL_Quit();
}

bool SdlDisplay::FullScreen() const {
    return (SDL_GetWindowFlags(window_.get()) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void SdlDisplay::Show(const Screen& screen) {
    const auto& pixels = screen.Pixels();
    std::transform(pixels.begin(), pixels.end(), rgb_.begin(), [](std::uint8_t index) { return kArgb[index & 15]; });
    SDL_UpdateTexture(texture_.get(), nullptr, rgb_.data(), Screen::kWidth * sizeof(std::uint32_t));
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_.get());
    SDL_RenderCopy(renderer_.get(), texture_.get(), nullptr, nullptr);
    SDL_RenderPresent(renderer_.get());
}

void SdlDisplay::ToggleFullScreen() {
    const bool toFullScreen = !FullScreen();
    SDL_SetWindowFullscreen(window_.get(), toFullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    SDL_ShowCursor(toFullScreen ? SDL_DISABLE : SDL_ENABLE);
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
