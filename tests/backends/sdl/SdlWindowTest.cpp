// The real window backend on SDL's dummy video, read back through its renderer:
// after the render device or its targets are reset, the window draws the whole
// picture again, though the screen has not changed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "backends/sdl/SdlWindow.h"
#include "screen/Keyboard.h"
#include "screen/Palette.h"

namespace {

constexpr int kRed = 4;

std::uint32_t Argb(Rgb c) {
    return 0xff000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | std::uint32_t{c.b};
}

// The one window there is.
SDL_Window* TheWindow() {
    for (Uint32 id = 1; id < 100; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return window;
    }
    return nullptr;
}

// What the window shows, pixel by pixel: through its renderer, or where it
// draws in software without one, its own surface.
std::vector<std::uint32_t> Shown(SDL_Window* window) {
    if (SDL_Renderer* renderer = SDL_GetRenderer(window)) {
        int width = 0, height = 0;
        SDL_GetRendererOutputSize(renderer, &width, &height);
        std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
        EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                       width * static_cast<int>(sizeof(std::uint32_t))),
                  0)
            << SDL_GetError();
        return pixels;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    EXPECT_NE(surface, nullptr) << SDL_GetError();
    if (!surface) return {};
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(surface->w) * surface->h);
    EXPECT_EQ(SDL_ConvertPixels(surface->w, surface->h, surface->format->format, surface->pixels, surface->pitch,
                                SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                surface->w * static_cast<int>(sizeof(std::uint32_t))),
              0)
        << SDL_GetError();
    return pixels;
}

// What a lost device leaves behind, whatever it is.
void Spoil(SDL_Window* window) {
    if (SDL_Renderer* renderer = SDL_GetRenderer(window)) {
        SDL_SetRenderDrawColor(renderer, 255, 0, 255, SDL_ALPHA_OPAQUE);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 255, 0, 255));
    SDL_UpdateWindowSurface(window);
}

TEST(SdlWindow, DrawsTheWholePictureAgainAfterARenderReset) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    for (Uint32 reset : {SDL_RENDER_DEVICE_RESET, SDL_RENDER_TARGETS_RESET}) {
        Screen screen;
        screen.Fill(0, 0, kRed);
        Result<std::unique_ptr<Window>> opened = OpenSdlWindow({false, 1, std::nullopt, 1.0, {}, {}, {}}, screen, {});
        ASSERT_TRUE(opened) << opened.error();
        const std::unique_ptr<Window> window = std::move(*opened);
        SDL_Window* shown = TheWindow();
        ASSERT_NE(shown, nullptr);
        const std::vector<std::uint32_t> red(Shown(shown).size(), Argb(kPalette[kRed]));
        window->Pause(20000);
        ASSERT_EQ(Shown(shown), red);

        Spoil(shown);
        ASSERT_NE(Shown(shown), red);
        SDL_Event event{};
        event.type = reset;
        SDL_PushEvent(&event);
        window->Pause(20000);
        EXPECT_EQ(Shown(shown), red) << (reset == SDL_RENDER_DEVICE_RESET ? "device reset" : "targets reset");
    }
}

}  // namespace
