#include "backends/sdl/SdlPicture.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "backends/sdl/PictureScaler.h"

namespace {

struct Destroy {
    void operator()(SDL_Renderer* renderer) const { SDL_DestroyRenderer(renderer); }
    void operator()(SDL_Texture* texture) const { SDL_DestroyTexture(texture); }
};
using Renderer = std::unique_ptr<SDL_Renderer, Destroy>;
using Texture = std::unique_ptr<SDL_Texture, Destroy>;

constexpr ScreenArea kWholeScreen{0, 0, Screen::kWidth, Screen::kHeight};

PixelPalette Argb(const DisplayPalette& palette) {
    PixelPalette argb{};
    std::transform(palette.colours.begin(), palette.colours.end(), argb.begin(), [](Rgb c) {
        return 0xff000000u | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | std::uint32_t{c.b};
    });
    return argb;
}

const PixelPalette kGameArgb = Argb(GamePalette());

SDL_Rect ToSdl(const PictureRect& r) { return {r.x, r.y, r.w, r.h}; }

// The screen in a streaming texture, drawn whole into the window at every frame
// (a GPU's back buffer holds nothing from the frame before), but converted and
// uploaded only where it changed.
class RendererPicture final : public SdlPicture {
public:
    static std::unique_ptr<SdlPicture> For(Renderer renderer) {
        if (!renderer) return nullptr;
        Texture texture(SDL_CreateTexture(renderer.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                          Screen::kWidth, Screen::kHeight));
        if (!texture) return nullptr;
        SDL_SetTextureScaleMode(texture.get(), SDL_ScaleModeNearest);
        return std::unique_ptr<SdlPicture>(new RendererPicture(std::move(renderer), std::move(texture)));
    }
    // The textures go before the renderer that made them.
    ~RendererPicture() override {
        sharp_.reset();
        texture_.reset();
    }

    void Show(const Screen& screen, Scaling scaling, const DisplayPalette& palette,
              std::optional<ScreenArea> changed) override;
    void Blank() override {
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, SDL_ALPHA_OPAQUE);
        SDL_RenderClear(renderer_.get());
        SDL_RenderPresent(renderer_.get());
    }

private:
    RendererPicture(Renderer renderer, Texture texture)
        : renderer_(std::move(renderer)), texture_(std::move(texture)) {}
    SDL_Texture* SharpTexture(int factor);

    Renderer renderer_;
    Texture texture_;
    // Sharp scaling's crisp whole multiple of the screen, and that multiple.
    Texture sharp_;
    int sharpFactor_ = 0;
    std::optional<PictureLayout> layout_;      // as last shown
    const DisplayPalette* palette_ = nullptr;  // as last shown
    PixelPalette paletteArgb_{};
    std::array<std::uint32_t, std::size_t{Screen::kWidth} * Screen::kHeight> argb_{};
};

// Drawn into what the window really measures, which is not always what was
// asked: a window manager may have resized it, or there is none to do so.
void RendererPicture::Show(const Screen& screen, Scaling scaling, const DisplayPalette& palette,
                           std::optional<ScreenArea> changed) {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_.get(), &width, &height);
    const PictureLayout layout = FitPicture(scaling, std::max(1, width), std::max(1, height));
    if (layout != layout_ || &palette != palette_) changed.reset();
    layout_ = layout;
    if (&palette != palette_) paletteArgb_ = Argb(palette);
    palette_ = &palette;
    const ScreenArea part = changed.value_or(kWholeScreen);

    if (!part.Empty()) {
        const auto& pixels = screen.Pixels();
        for (int y = part.top; y < part.bottom; ++y) {
            const std::ptrdiff_t row = static_cast<std::ptrdiff_t>(y) * Screen::kWidth;
            std::transform(pixels.begin() + row + part.left, pixels.begin() + row + part.right,
                           argb_.begin() + row + part.left,
                           [this](std::uint8_t index) { return paletteArgb_[index & 15]; });
        }
        const SDL_Rect rect{part.left, part.top, part.right - part.left, part.bottom - part.top};
        SDL_UpdateTexture(texture_.get(), &rect,
                          argb_.data() + static_cast<std::ptrdiff_t>(part.top) * Screen::kWidth + part.left,
                          Screen::kWidth * sizeof(std::uint32_t));
    }

    SDL_Texture* picture = texture_.get();
    // Where the whole multiple fills the area, crisp pixels are all there is to it.
    const bool wholeMultiple =
        layout.area.w == Screen::kWidth * layout.factor && layout.area.h == Screen::kHeight * layout.factor;
    if (scaling == Scaling::Sharp && !wholeMultiple) {
        // A crisp texture just made holds nothing yet.
        const ScreenArea crisp = layout.factor == sharpFactor_ ? part : kWholeScreen;
        if (SDL_Texture* sharp = SharpTexture(layout.factor)) {
            if (!crisp.Empty()) {
                const int f = layout.factor;
                const SDL_Rect from{crisp.left, crisp.top, crisp.right - crisp.left, crisp.bottom - crisp.top};
                const SDL_Rect to{from.x * f, from.y * f, from.w * f, from.h * f};
                SDL_SetRenderTarget(renderer_.get(), sharp);
                SDL_RenderCopy(renderer_.get(), texture_.get(), &from, &to);
                SDL_SetRenderTarget(renderer_.get(), nullptr);
            }
            picture = sharp;
        }
    }
    SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, SDL_ALPHA_OPAQUE);
    SDL_RenderClear(renderer_.get());
    const SDL_Rect area = ToSdl(layout.area);
    SDL_RenderCopy(renderer_.get(), picture, nullptr, &area);
    SDL_RenderPresent(renderer_.get());
}

// The screen at a whole multiple with crisp pixels, which is then smoothed the
// rest of the way: no pixel blurs by more than one of the display's. Null where
// the renderer cannot draw into a texture; the picture is then drawn nearest.
SDL_Texture* RendererPicture::SharpTexture(int factor) {
    if (factor != sharpFactor_) {
        sharpFactor_ = factor;
        sharp_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                                       Screen::kWidth * factor, Screen::kHeight * factor));
        if (sharp_) SDL_SetTextureScaleMode(sharp_.get(), SDL_ScaleModeLinear);
    }
    return sharp_.get();
}

// The processor scales the picture into the window's surface, a shared-memory
// image on X, and sends the window only the rectangle that changed.
class SurfacePicture final : public SdlPicture {
public:
    // Null where the surface's pixels are not 32 bits with a byte to each channel.
    static std::unique_ptr<SdlPicture> For(SDL_Window* window) {
        const SDL_Surface* surface = SDL_GetWindowSurface(window);
        if (!surface || !Fits(*surface->format)) return nullptr;
        return std::unique_ptr<SdlPicture>(new SurfacePicture(window));
    }

    void Show(const Screen& screen, Scaling scaling, const DisplayPalette& palette,
              std::optional<ScreenArea> changed) override;
    void Blank() override {
        SDL_Surface* surface = SDL_GetWindowSurface(window_);
        if (!surface) return;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_UpdateWindowSurface(window_);
    }

private:
    explicit SurfacePicture(SDL_Window* window) : window_(window) {}
    static bool Fits(const SDL_PixelFormat& f) {
        return f.BytesPerPixel == 4 && f.Rloss == 0 && f.Gloss == 0 && f.Bloss == 0 && f.Rshift % 8 == 0 &&
               f.Gshift % 8 == 0 && f.Bshift % 8 == 0;
    }

    SDL_Window* window_;
    // For the surface last drawn into, at its size: a resize makes a new one.
    const SDL_Surface* surface_ = nullptr;
    std::optional<PictureScaler> scaler_;
    std::optional<Scaling> scaling_;
    const DisplayPalette* palette_ = nullptr;
    PixelPalette pixels_{};  // the palette's colours in the surface's format
};

void SurfacePicture::Show(const Screen& screen, Scaling scaling, const DisplayPalette& palette,
                          std::optional<ScreenArea> changed) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface || !Fits(*surface->format)) return;
    if (surface != surface_ || !scaler_ || scaler_->Width() != surface->w || scaler_->Height() != surface->h ||
        scaling != scaling_ || &palette != palette_) {
        scaler_.emplace(scaling, std::max(1, surface->w), std::max(1, surface->h));
        surface_ = surface;
        scaling_ = scaling;
        palette_ = &palette;
        std::transform(palette.colours.begin(), palette.colours.end(), pixels_.begin(),
                       [&](Rgb c) { return SDL_MapRGB(surface->format, c.r, c.g, c.b); });
        changed.reset();
    }
    const PictureRect part = changed ? scaler_->Covering(*changed) : scaler_->Area();
    if (part.w <= 0 || part.h <= 0) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    if (!changed) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    scaler_->Draw(screen, pixels_, part, static_cast<std::uint32_t*>(surface->pixels),
                  surface->pitch / static_cast<int>(sizeof(std::uint32_t)));
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (changed) {
        const SDL_Rect rect = ToSdl(part);
        SDL_UpdateWindowSurfaceRects(window_, &rect, 1);
    } else {
        SDL_UpdateWindowSurface(window_);
    }
}

bool StartsWith(const char* text, const char* start) { return std::strncmp(text, start, std::strlen(start)) == 0; }

// Mesa's rasterizers that run on the processor: drawing the whole window through
// them at every frame costs as much as all the rest of the game.
constexpr const char* kSoftwareRasterizers[] = {"llvmpipe", "softpipe", "Software Rasterizer"};
constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER

bool DrawsInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info;
    if (SDL_GetRendererInfo(renderer, &info) != 0) return false;
    if ((info.flags & SDL_RENDERER_SOFTWARE) != 0) return true;
    if (!StartsWith(info.name, "opengl") || !SDL_GL_GetCurrentContext()) return false;
    using GetString = const unsigned char* (*)(unsigned);
    const auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const auto* name = getString ? reinterpret_cast<const char*>(getString(kGlRenderer)) : nullptr;
    if (!name) return false;
    return std::any_of(std::begin(kSoftwareRasterizers), std::end(kSoftwareRasterizers),
                       [&](const char* rasterizer) { return std::strstr(name, rasterizer) != nullptr; });
}

}  // namespace

const PixelPalette& GameArgb() { return kGameArgb; }

// A renderer the player chose (SDL_RENDER_DRIVER) is used as it is; "software"
// is the surface.
std::unique_ptr<SdlPicture> SdlPicture::For(SDL_Window* window) {
    // Left to itself, SDL would make the window's surface a texture drawn whole
    // through a renderer again.
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    const char* chosen = SDL_GetHint(SDL_HINT_RENDER_DRIVER);
    if (!chosen || SDL_strcasecmp(chosen, "software") != 0) {
        // No vsync: a present that waited for the display would stretch the game's pauses.
        Renderer renderer(SDL_CreateRenderer(window, -1, 0));
        if (renderer && (chosen || !DrawsInSoftware(renderer.get()))) return RendererPicture::For(std::move(renderer));
    }
    if (std::unique_ptr<SdlPicture> picture = SurfacePicture::For(window)) return picture;
    return RendererPicture::For(Renderer(SDL_CreateRenderer(window, -1, 0)));
}
