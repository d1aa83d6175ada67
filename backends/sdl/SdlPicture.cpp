#include "backends/sdl/SdlPicture.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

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
        overlay_.reset();
        sharp_.reset();
        texture_.reset();
    }

    void Show(const Screen& screen, Scaling scaling, const DisplayPalette& palette, std::optional<ScreenArea> changed,
              const OverlayImage* overlay) override;
    void Blank() override {
        SDL_SetRenderDrawColor(renderer_.get(), 0, 0, 0, SDL_ALPHA_OPAQUE);
        SDL_RenderClear(renderer_.get());
        SDL_RenderPresent(renderer_.get());
    }

private:
    RendererPicture(Renderer renderer, Texture texture)
        : renderer_(std::move(renderer)), texture_(std::move(texture)) {}
    SDL_Texture* SharpTexture(int factor);
    void DrawOverlay(const OverlayImage& overlay);

    Renderer renderer_;
    Texture texture_;
    // The overlay's image, as last uploaded.
    Texture overlay_;
    PictureRect overlayArea_;
    std::optional<std::uint64_t> overlayVersion_;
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
                           std::optional<ScreenArea> changed, const OverlayImage* overlay) {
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
    if (overlay) DrawOverlay(*overlay);
    SDL_RenderPresent(renderer_.get());
}

// Uploaded only when it changed, blended over the picture at its opacity.
void RendererPicture::DrawOverlay(const OverlayImage& overlay) {
    if (overlay.area.w <= 0 || overlay.area.h <= 0) return;
    if (!overlay_ || overlayArea_.w != overlay.area.w || overlayArea_.h != overlay.area.h) {
        overlay_.reset(SDL_CreateTexture(renderer_.get(), SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         overlay.area.w, overlay.area.h));
        if (!overlay_) return;
        SDL_SetTextureBlendMode(overlay_.get(), SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(overlay_.get(), SDL_ScaleModeNearest);
        overlayVersion_.reset();
    }
    if (overlayVersion_ != overlay.version) {
        SDL_UpdateTexture(overlay_.get(), nullptr, overlay.pixels.data(),
                          overlay.area.w * static_cast<int>(sizeof(std::uint32_t)));
        overlayVersion_ = overlay.version;
    }
    overlayArea_ = overlay.area;
    SDL_SetTextureAlphaMod(overlay_.get(), static_cast<Uint8>(overlay.opacity));
    const SDL_Rect to = ToSdl(overlay.area);
    SDL_RenderCopy(renderer_.get(), overlay_.get(), nullptr, &to);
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

    void Show(const Screen& screen, Scaling scaling, const DisplayPalette& palette, std::optional<ScreenArea> changed,
              const OverlayImage* overlay) override;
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

    // `part` of the picture drawn again into `surface`, then `overlay` over
    // it; an empty part is none.
    void Draw(const Screen& screen, const PictureRect& part, const OverlayImage* overlay, SDL_Surface* surface) const;

    SDL_Window* window_;
    // For the surface last drawn into, at its size: a resize makes a new one.
    const SDL_Surface* surface_ = nullptr;
    std::optional<PictureScaler> scaler_;
    std::optional<Scaling> scaling_;
    const DisplayPalette* palette_ = nullptr;
    PixelPalette pixels_{};  // the palette's colours in the surface's format
    // The overlay as last drawn: where it lay, and its version; none for none.
    PictureRect overlayArea_;
    std::optional<std::uint64_t> overlayVersion_;
};

// The smallest rectangle that holds both; an empty one is none.
PictureRect Around(const PictureRect& a, const PictureRect& b) {
    if (a.w <= 0 || a.h <= 0) return b;
    if (b.w <= 0 || b.h <= 0) return a;
    const int left = std::min(a.x, b.x), top = std::min(a.y, b.y);
    return {left, top, std::max(a.x + a.w, b.x + b.w) - left, std::max(a.y + a.h, b.y + b.h) - top};
}

PictureRect Meeting(const PictureRect& a, const PictureRect& b) {
    const int left = std::max(a.x, b.x), top = std::max(a.y, b.y);
    const int right = std::min(a.x + a.w, b.x + b.w), bottom = std::min(a.y + a.h, b.y + b.h);
    if (right <= left || bottom <= top) return {};
    return {left, top, right - left, bottom - top};
}

// The overlay's pixels over `part` of the surface, each channel mixed by its
// alpha and the image's opacity.
void Blend(const OverlayImage& overlay, const PictureRect& part, SDL_Surface* surface) {
    const SDL_PixelFormat& f = *surface->format;
    const PictureRect over = Meeting(part, overlay.area);
    const int pitch = surface->pitch / static_cast<int>(sizeof(std::uint32_t));
    for (int y = over.y; y < over.y + over.h; ++y) {
        std::uint32_t* line = static_cast<std::uint32_t*>(surface->pixels) + static_cast<std::ptrdiff_t>(y) * pitch;
        const std::uint32_t* row =
            overlay.pixels.data() + static_cast<std::ptrdiff_t>(y - overlay.area.y) * overlay.area.w - overlay.area.x;
        for (int x = over.x; x < over.x + over.w; ++x) {
            const std::uint32_t argb = row[x];
            const std::uint32_t alpha = (argb >> 24) * static_cast<std::uint32_t>(overlay.opacity) / 255;
            if (alpha == 0) continue;
            const auto mix = [&](std::uint32_t pixel, int shift, int shiftInOverlay) {
                const std::uint32_t under = (pixel >> shift) & 0xffu, above = (argb >> shiftInOverlay) & 0xffu;
                return ((under * (255 - alpha) + above * alpha) / 255) << shift;
            };
            const std::uint32_t pixel = line[x];
            line[x] = (pixel & ~(f.Rmask | f.Gmask | f.Bmask)) | mix(pixel, f.Rshift, 16) | mix(pixel, f.Gshift, 8) |
                      mix(pixel, f.Bshift, 0);
        }
    }
}

void SurfacePicture::Show(const Screen& screen, Scaling scaling, const DisplayPalette& palette,
                          std::optional<ScreenArea> changed, const OverlayImage* overlay) {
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
    // Where the overlay came, went or changed, the picture is drawn again
    // under it, as it is now or not at all.
    const std::optional<std::uint64_t> overlayVersion =
        overlay ? std::optional<std::uint64_t>(overlay->version) : std::nullopt;
    PictureRect overlayPart;
    if (changed && overlayVersion != overlayVersion_) {
        overlayPart =
            Meeting(Around(overlay ? overlay->area : PictureRect{}, overlayVersion_ ? overlayArea_ : PictureRect{}),
                    scaler_->Area());
    }
    overlayVersion_ = overlayVersion;
    overlayArea_ = overlay ? overlay->area : PictureRect{};
    const bool drawn = part.w > 0 && part.h > 0, overlaid = overlayPart.w > 0 && overlayPart.h > 0;
    if (!drawn && !overlaid) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    if (!changed) SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    Draw(screen, part, overlay, surface);
    Draw(screen, overlayPart, overlay, surface);
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    if (changed) {
        std::vector<SDL_Rect> rects;
        if (drawn) rects.push_back(ToSdl(part));
        if (overlaid) rects.push_back(ToSdl(overlayPart));
        SDL_UpdateWindowSurfaceRects(window_, rects.data(), static_cast<int>(rects.size()));
    } else {
        SDL_UpdateWindowSurface(window_);
    }
}

void SurfacePicture::Draw(const Screen& screen, const PictureRect& part, const OverlayImage* overlay,
                          SDL_Surface* surface) const {
    if (part.w <= 0 || part.h <= 0) return;
    scaler_->Draw(screen, pixels_, part, static_cast<std::uint32_t*>(surface->pixels),
                  surface->pitch / static_cast<int>(sizeof(std::uint32_t)));
    if (overlay) Blend(*overlay, part, surface);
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
