#pragma once
// What draws the game's picture into the SDL window, sending only what changed:
// a renderer, with the screen in a texture updated where it changed; or, where the
// renderer would draw in software anyway, the processor straight into the
// window's own surface, updating only the rectangles that changed.
#include <SDL.h>

#include <memory>
#include <optional>

#include "backends/sdl/PictureScaler.h"
#include "screen/Screen.h"
#include "window/Overlay.h"
#include "window/Palettes.h"
#include "window/Scaling.h"

// The game's own 16 colours as the window's pixels, as the window's icon has them.
const PixelPalette& GameArgb();

class SdlPicture {
public:
    // Null, with SDL's error set, when the window can be drawn into neither way.
    static std::unique_ptr<SdlPicture> For(SDL_Window* window);
    virtual ~SdlPicture() = default;

    // The screen fitted into the window as `scaling` has it, in the colours of
    // `palette`, black around it, and `overlay` over it where given. `changed`
    // holds what of the screen changed since the last call; none asks for
    // everything, as after the window was resized, exposed or moved between
    // modes. A palette other than the last one shown is everything. The overlay
    // is drawn again whenever it or the picture under it changed.
    virtual void Show(const Screen& screen, Scaling scaling, const DisplayPalette& palette,
                      std::optional<ScreenArea> changed, const OverlayImage* overlay) = 0;
    // All black, at once.
    virtual void Blank() = 0;
};
