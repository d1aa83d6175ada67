#pragma once
// The SDL window and what it shows: the 640 x 480 screen, fitted 4:3 into
// whatever the window really measures, in a window or across the whole display.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "backends/sdl/SdlPicture.h"
#include "messages/Result.h"
#include "screen/Screen.h"
#include "window/Overlay.h"
#include "window/Window.h"
#include "window/WindowPlan.h"
#include "window/WindowPointer.h"

class SdlDisplay {
public:
    // A failure is one line for the player: there is no display. `say` takes the
    // line for the player when the window had to be made smaller than asked.
    static Result<std::unique_ptr<SdlDisplay>> Open(const WindowSettings& settings,
                                                    const std::function<void(std::string_view)>& say);
    ~SdlDisplay();
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    // What changed since the screen was at `shownVersion`, or all of it without
    // one, with `overlay` over it where given.
    void Show(const Screen& screen, std::optional<std::uint64_t> shownVersion, const OverlayImage* overlay);
    // Where the picture lies in the window's pixels.
    PictureRect PictureArea() const;
    // A pointer event from the window's points to its pixels.
    PointerEvent InPixels(PointerEvent event) const;
    // Full screen hides the pointer unless it is wanted, as on a timeline.
    void WantPointer(bool wanted);
    void SetTitle(const std::string& title);
    // A window manager's frame is known only once it has framed the window, which
    // may be after it opened. The window first planned without one is then
    // planned and placed again with it, once, unless it is no longer at its first
    // size; `say` takes the line for the player when it had to shrink.
    void FitFrame(const std::function<void(std::string_view)>& say);
    void ToggleFullScreen();
    bool FullScreen() const;
    // As the menu changes them, from the next Show on.
    void SetScaling(Scaling scaling) { scaling_ = scaling; }
    void SetPalette(const DisplayPalette& palette) { palette_ = &palette; }
    // The render device was reset, and every texture on it lost.
    void DeviceReset();
    // One refresh of the display the window is on.
    std::chrono::nanoseconds FrameTime() const;
    // What the next run should start as.
    StoredSettings Remembered() const;

private:
    SdlDisplay() = default;
    bool Create(const WindowSettings& settings, const std::function<void(std::string_view)>& say);
    bool CreateWindowAndRenderer();
    void SetIcon(const WindowIcon& icon);
    void DrawFirstPicture();
    void EnterFullScreen();
    void LeaveFullScreen();

    struct Destroy {
        void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
        void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
    };
    bool videoStarted_ = false;
    int display_ = 0;  // the display the window opens on
    // What the window was planned from, for planning it again with its frame.
    WindowSettings asked_;
    std::optional<DesktopArea> desktop_;  // none where it cannot be measured
    WindowPlan firstPlan_;
    bool framed_ = false;
    Scaling scaling_ = kDefaultScaling;
    const DisplayPalette* palette_ = &GamePalette();
    // The window's own place and size, to go back to after full screen.
    WindowSize windowed_;
    SDL_Point frameAt_{};  // the top left of the window manager's frame around it
    bool pointerWanted_ = false;
    std::unique_ptr<SDL_Window, Destroy> window_;
    std::unique_ptr<SdlPicture> picture_;
};
