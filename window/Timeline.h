#pragma once
// The timeline of a run watched, as a window lays it over the bottom of the
// picture, in the game's own text at the picture's whole multiple so that it
// reads alike at every scale: from the top, the keys around the moment, each
// at its key, with a marker where the watch stands; a track from the run's
// start to its end with the moment on it and a mark at each text screen; and
// the key and time there, and while paused the keys that play on. Above it,
// the moment under the pointer as a small picture with its key and time.
#include <cstddef>
#include <optional>
#include <vector>

#include "window/Overlay.h"
#include "window/Scaling.h"
#include "window/Watch.h"

struct TimelineLayout {
    // A key's place on the row of keys.
    struct KeySlot {
        std::size_t moment;
        int x, width;
    };

    int scale = 1;        // of the text: the picture's whole multiple, at least 1
    PictureRect picture;  // where the picture lies
    PictureRect bar;      // across the bottom of the picture
    PictureRect keys;     // the row of keys
    PictureRect track;    // moment 0 at its left edge, the run's end at its right
    PictureRect status;   // the row of text under it
    int marker = 0;       // where the watch stands on the row of keys
    std::size_t end = 0;  // the run's last moment
    std::vector<KeySlot> slots;

    // Where a moment lies along the track, and the moment nearest to `x` there.
    int X(std::size_t moment) const;
    std::size_t MomentAt(int x) const;
    // The moment a pointer at (x, y) points at: a key on the row of keys, or
    // along the track anywhere else on the bar; none off the bar, or between
    // two keys.
    std::optional<std::size_t> Pointed(int x, int y) const;
    // Where the small picture of `point` lies, pointed at from `pointerX`.
    PictureRect PointBox(const TimelinePoint& point, int pointerX) const;
};

TimelineLayout LayOutTimeline(PictureRect picture, const TimelineView& view);

// The area an overlay needs for the bar and, with `point`, its small picture.
PictureRect TimelineArea(const TimelineLayout& layout, const TimelinePoint* point, int pointerX);

// The bar, and `point`'s small picture above it where given, pointed at from
// `pointerX`.
void DrawTimeline(OverlayCanvas& canvas, const TimelineLayout& layout, const TimelineView& view,
                  const TimelinePoint* point, int pointerX);
