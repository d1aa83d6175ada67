#pragma once
// The SDL window and what it shows: the 640 x 480 screen, scaled up with crisp
// pixels and black bars, in a window or across the whole desktop.
#include <SDL.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/Window.h"
#include "screen/Screen.h"

class SdlDisplay {
public:
    // Null, with `error` set to one line for the player, when there is no display.
    static std::unique_ptr<SdlDisplay> Open(const WindowSettings& settings, std::string& error);
    ~SdlDisplay();
    SdlDisplay(const SdlDisplay&) = delete;
    SdlDisplay& operator=(const SdlDisplay&) = delete;

    void Show(const Screen& screen);
    void ToggleFullScreen();
    // One refresh of the display the window is on.
    std::chrono::nanoseconds FrameTime() const;

private:
    SdlDisplay() = default;
    bool Create(const WindowSettings& settings);
    bool FullScreen() const;

    struct Destroy {
        void operator()(SDL_Window* window) const { SDL_DestroyWindow(window); }
        void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
        void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
    };
    bool videoStarted_ = false;
    std::unique_ptr<SDL_Window, Destroy> window_;
    std::unique_ptr<SDL_Renderer, Destroy> renderer_;
    std::unique_ptr<SDL_Texture, Destroy> texture_;
    std::array<std::uint32_t, Screen::kWidth * Screen::kHeight> rgb_{};
};
