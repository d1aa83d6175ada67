#pragma once
// The menu as a window lays it over the picture: the frozen game dimmed under
// it, the lines in the game's own 8 x 16 text at the largest whole multiple the
// picture takes, scrolled to keep the chosen line in view, and drawn again only
// when the menu or the picture has changed.
#include <cstddef>
#include <cstdint>
#include <optional>

#include "window/Menu.h"
#include "window/Overlay.h"

class MenuOverlay {
public:
    // `menu` and `colours` must outlive it.
    MenuOverlay(const Menu& menu, const OverlayColours& colours) : menu_(menu), colours_(colours) {}

    // What Image would hand out differs from what it last did.
    bool Stale(PictureRect picture) const { return drawnVersion_ != menu_.Version() || drawnPicture_ != picture; }
    // What to lay over a picture at `picture`.
    const OverlayImage& Image(PictureRect picture);

private:
    const Menu& menu_;
    const OverlayColours& colours_;
    OverlayImage image_;
    std::optional<std::uint64_t> drawnVersion_;
    PictureRect drawnPicture_;
    std::size_t top_ = 0;  // the first line in view
};
