/*
 * Flattens the layers that can be seen into one image, the lowest first. Each call lists them with
 * their versions and opacities and compares that list with the one last drawn; only a difference
 * leads to new blending, over the smallest rectangle that holds them all. A layer whose pixels or
 * area change must therefore raise its version, or the old image is handed out again.
 */
#include "window/OverlayStack.h"

#include <algorithm>
#include <cstddef>

namespace {

// `above` over `under`, neither premultiplied, `above`'s alpha times `opacity`.
std::uint32_t Blended(std::uint32_t under, std::uint32_t above, int opacity) {
    const std::uint32_t a = (above >> 24) * static_cast<std::uint32_t>(opacity) / 255;
    if (a == 0) return under;
    const std::uint32_t b = (under >> 24) * (255 - a) / 255;
    const std::uint32_t alpha = a + b;
    std::uint32_t mixed = alpha << 24;
    for (const int shift : {16, 8, 0}) {
        // A mean weighted by a and b, which add up to `alpha`, so no channel can pass 255 and
        // spill into its neighbour. `alpha` is at least 1 here, as a is not 0.
        const std::uint32_t channel = (((above >> shift) & 0xffu) * a + ((under >> shift) & 0xffu) * b) / alpha;
        mixed |= channel << shift;
    }
    return mixed;
}

}  // namespace

const OverlayImage* OverlayStack::Over(std::initializer_list<const OverlayImage*> layers) {
    std::vector<Layer> seen;
    for (const OverlayImage* layer : layers) {
        if (layer && layer->opacity > 0 && layer->area.w > 0 && layer->area.h > 0) {
            seen.push_back({layer, layer->version, layer->opacity});
        }
    }
    if (seen.empty()) {
        // Forgotten, so that the same layers coming back are drawn under a new version.
        drawn_.clear();
        return nullptr;
    }
    if (seen == drawn_) return &image_;
    drawn_ = seen;
    int left = seen.front().image->area.x, top = seen.front().image->area.y, right = left, bottom = top;
    for (const Layer& layer : seen) {
        const PictureRect& a = layer.image->area;
        left = std::min(left, a.x), top = std::min(top, a.y);
        right = std::max(right, a.x + a.w), bottom = std::max(bottom, a.y + a.h);
    }
    image_.area = {left, top, right - left, bottom - top};
    image_.pixels.assign(static_cast<std::size_t>(image_.area.w) * static_cast<std::size_t>(image_.area.h), 0);
    // The layers' opacities are already in the pixels; anything less here would fade them twice.
    image_.opacity = OverlayImage::kOpaque;
    ++image_.version;
    for (const Layer& layer : seen) {
        const PictureRect& a = layer.image->area;
        for (int y = 0; y < a.h; ++y) {
            const std::uint32_t* from = layer.image->pixels.data() + static_cast<std::ptrdiff_t>(y) * a.w;
            std::uint32_t* to =
                image_.pixels.data() + static_cast<std::ptrdiff_t>(a.y - top + y) * image_.area.w + (a.x - left);
            for (int x = 0; x < a.w; ++x) to[x] = Blended(to[x], from[x], layer.opacity);
        }
    }
    return &image_;
}
