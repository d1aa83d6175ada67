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
SDL_Renderer* WindowRenderer() {
    for (Uint32 id = 1; id < 100; ++id) {
        if (SDL_Window* window = SDL_GetWindowFromID(id)) return SDL_GetRenderer(window);
    }
    return nullptr;
}

// What the window shows, pixel by pixel.
std::vector<std::uint32_t> Shown(SDL_Renderer* renderer) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer, &width, &height);
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
    EXPECT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888, pixels.data(),
                                   width * static_cast<int>(sizeof(std::uint32_t))),
              0)
        << SDL_GetError();
    return pixels;
}

TEST(SdlWindow, DrawsTheWholePictureAgainAfterARenderReset) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    for (Uint32 reset : {SDL_RENDER_DEVICE_RESET, SDL_RENDER_TARGETS_RESET}) {
        Screen screen;
        screen.Fill(0, 0, kRed);
        std::string error;
        std::unique_ptr<Window> window = OpenSdlWindow({false, 1, std::nullopt, 1.0, {}, {}}, screen, {}, error);
        ASSERT_TRUE(window) << error;
        SDL_Renderer* renderer = WindowRenderer();
        ASSERT_NE(renderer, nullptr);
        const std::vector<std::uint32_t> red(Shown(renderer).size(), Argb(kPalette[kRed]));
        window->Pause(20000);
        ASSERT_EQ(Shown(renderer), red);

        // What a lost device leaves behind, whatever it is.
        SDL_SetRenderDrawColor(renderer, 255, 0, 255, SDL_ALPHA_OPAQUE);
        SDL_RenderClear(renderer);
        SDL_RenderPresent(renderer);
        SDL_Event event{};
        event.type = reset;
        SDL_PushEvent(&event);
        window->Pause(20000);
        EXPECT_EQ(Shown(renderer), red) << (reset == SDL_RENDER_DEVICE_RESET ? "device reset" : "targets reset");
    }
}

}  // namespace
