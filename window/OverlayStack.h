#pragma once
// What a window lays over the picture, one image above another (the timeline
// of a run watched, a notice), as the one image a backend draws over it: put
// together again only when one of them came, went or changed.
#include <cstdint>
#include <initializer_list>
#include <vector>

#include "window/Overlay.h"

class OverlayStack {
public:
    // The images, the lowest first, any of them null; the one image of them
    // all, each at its own opacity, or null when none is to be seen. It stays
    // the stack's own, a new version whenever it differs.
    const OverlayImage* Over(std::initializer_list<const OverlayImage*> layers);

private:
    struct Layer {
        const OverlayImage* image;
        std::uint64_t version;
        int opacity;
        bool operator==(const Layer&) const = default;
    };

    OverlayImage image_;
    std::vector<Layer> drawn_;  // what image_ was put together from
};
