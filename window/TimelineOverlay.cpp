/*
 * Turns pointer events into asks of the watch and keeps one image of the timeline, redrawn on
 * demand. Pointer and Image share a cached layout, so a pointer is read against the same geometry
 * that is drawn. Opacity follows from the time since the last motion, and the recorded version,
 * pointed moment and pointer x tell whether the image still holds.
 */
#include "window/TimelineOverlay.h"

#include <algorithm>

TimelineOverlay::TimelineOverlay(const WatchedRun& run, const OverlayColours& colours, Time now)
    : run_(run), colours_(colours), moved_(now) {}

std::vector<WatchAsk> TimelineOverlay::Pointer(const PointerEvent& event, PictureRect picture, Time now) {
    // A pointer leaving is no motion, so it does not prolong the showing.
    if (event.kind != PointerEvent::Kind::Leave) moved_ = now;
    return pointer_.Take(event, Layout(picture));
}

int TimelineOverlay::Opacity(Time now) const {
    if (!run_.Playing() || pointer_.Dragging()) return OverlayImage::kOpaque;
    const Time since = now - moved_ - kShownAfterMotion;
    if (since <= Time::zero()) return OverlayImage::kOpaque;
    if (since >= kFading) return 0;
    // Linear: 2.125 s after the last motion, 375 of the 500 ms remain, giving three quarters of
    // kOpaque.
    return static_cast<int>(OverlayImage::kOpaque * (kFading - since) / kFading);
}

std::optional<std::size_t> TimelineOverlay::Pointed() const {
    return layout_ ? pointer_.Pointed(*layout_) : std::nullopt;
}

bool TimelineOverlay::Drawn(PictureRect picture) const {
    const std::optional<std::size_t> pointed = Pointed();
    // The pointer's x counts only while it points at a moment, since only then is a small picture
    // placed by it.
    return drawnVersion_ == run_.Version() && layout_ && layout_->picture == picture && pointed == drawnPointed_ &&
           (!pointed || pointer_.At()->x == drawnPointerX_);
}

bool TimelineOverlay::Stale(PictureRect picture, Time now) const {
    const int opacity = Opacity(now);
    if (opacity != (drawnVersion_ ? image_.opacity : 0)) return true;
    return opacity != 0 && !Drawn(picture);
}

const TimelineLayout& TimelineOverlay::Layout(PictureRect picture) {
    if (!layout_ || layout_->picture != picture || run_.Version() != drawnVersion_) {
        layout_ = LayOutTimeline(picture, run_.Timeline());
        drawnVersion_.reset();  // drawn from another layout
    }
    return *layout_;
}

const OverlayImage* TimelineOverlay::Image(PictureRect picture, Time now) {
    const int opacity = Opacity(now);
    if (opacity == 0) {
        // With no version recorded, Stale takes the last opacity as 0, and the next showing draws
        // afresh.
        drawnVersion_.reset();
        return nullptr;
    }
    if (!Drawn(picture)) {
        const TimelineView view = run_.Timeline();
        layout_ = LayOutTimeline(picture, view);
        const std::optional<std::size_t> pointed = Pointed();
        if (!pointed) {
            point_.reset();
        } else if (!point_ || point_->moment != *pointed) {
            point_ = run_.Point(*pointed);
        }
        const int pointerX = pointed ? pointer_.At()->x : 0;
        const TimelinePoint* point = pointed ? &*point_ : nullptr;
        OverlayCanvas canvas(image_, TimelineArea(*layout_, point, pointerX), colours_);
        DrawTimeline(canvas, *layout_, view, point, pointerX);
        drawnVersion_ = run_.Version();
        drawnPointed_ = pointed;
        drawnPointerX_ = pointerX;
    } else if (image_.opacity != opacity) {
        // Only the fade moved on: the pixels stay, but the new version marks the image as changed.
        ++image_.version;
    }
    image_.opacity = opacity;
    return &image_;
}
