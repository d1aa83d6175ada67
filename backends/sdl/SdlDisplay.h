#pragma once
// The SDL window and what it shows: the 640 x 480 screen, fitted 4:3 into
// whatever the window really measures, in a window or across the whole display.
#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "screen/Screen.h"
#include "window/Window.h"
#include "window/WindowPlan.h"

class SdlDisplay {
public:
    // Null, with `error` set to one line for the player, when there is no display.
    // Settings the command line leaves open come from `settings.settingsFile`.
    static std::unique_ptr<SdlDisplay> Open(const WindowSettings& settings, std::string& error);
    ~SdlDisplay();
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    void Show(const Screen& screen);
    void ToggleFullScreen();
    // The window's title: the game's name, and `note` after it unless it is empty.
    void SetTitleNote(const std::string& note);
    // One refresh of the display the window is on.
    std::chrono::nanoseconds FrameTime() const;
    // What the next run should start as.
    StoredSettings Remembered() const;

private:
    SdlDisplay() = default;
    bool Create(const WindowSettings& settings);
    bool CreateWindowAndRenderer();
    void StartFullScreen();
    bool FullScreen() const;
    void EnterFullScreen();
    void LeaveFullScreen();
    SDL_Texture* SharpTexture(int factor);

    struct Destroy {
        void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
        void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
        void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
    };
    bool videoStarted_ = false;
    Scaling scaling_ = kDefaultScaling;
    // The window's own place and size, to go back to after full screen.
    WindowSize windowed_;
    SDL_Point windowedAt_{};
    std::unique_ptr<SDL_Window, Destroy> window_;
    std::unique_ptr<SDL_Renderer, Destroy> renderer_;
    std::unique_ptr<SDL_Texture, Destroy> texture_;
    // Sharp scaling's crisp whole multiple of the screen, and that multiple.
    std::unique_ptr<SDL_Texture, Destroy> sharp_;
    int sharpFactor_ = 0;
    std::array<std::uint32_t, Screen::kWidth * Screen::kHeight> rgb_{};
};
