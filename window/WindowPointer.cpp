/*
 * Turns pointer events into seeks over a timeline. A press inside the bar starts a drag; until the
 * release, moves ask Dragged for a moment and seek only if it differs from the last one sought.
 * Pointed reads the same state, so it agrees with the drag.
 */
#include "window/WindowPointer.h"

std::vector<WatchAsk> TimelinePointer::Take(const PointerEvent& event, const TimelineLayout& layout) {
    switch (event.kind) {
        // The drag outlives this: until the pointer returns, Dragged answers with lastSought_.
        case PointerEvent::Kind::Leave: at_.reset(); return {};
        case PointerEvent::Kind::Release:
            at_ = PointerAt{event.x, event.y};
            dragging_ = false;
            return {};
        case PointerEvent::Kind::Press: {
            at_ = PointerAt{event.x, event.y};
            const PictureRect& bar = layout.bar;
            if (event.x < bar.x || event.x >= bar.x + bar.w || event.y < bar.y || event.y >= bar.y + bar.h) return {};
            dragging_ = true;
            onKeys_ = event.y >= layout.keys.y && event.y < layout.keys.y + layout.keys.h;
            lastSought_ = layout.Pointed(event.x, event.y);
            // The drag has begun even so, and the first move that finds a moment seeks.
            if (!lastSought_) return {};
            return {{WatchAsk::Kind::SeekTo, *lastSought_}};
        }
        case PointerEvent::Kind::Move: break;
    }
    at_ = PointerAt{event.x, event.y};
    if (!dragging_) return {};
    const std::optional<std::size_t> dragged = Dragged(layout);
    if (!dragged || dragged == lastSought_) return {};
    lastSought_ = dragged;
    return {{WatchAsk::Kind::SeekTo, *dragged}};
}

std::optional<std::size_t> TimelinePointer::Pointed(const TimelineLayout& layout) const {
    if (!at_) return std::nullopt;
    if (dragging_) return Dragged(layout);
    return layout.Pointed(at_->x, at_->y);
}

std::optional<std::size_t> TimelinePointer::Dragged(const TimelineLayout& layout) const {
    if (!at_) return lastSought_;
    // The row's own y replaces the pointer's, so straying above or below it still finds keys.
    if (onKeys_) return layout.Pointed(at_->x, layout.keys.y);
    return layout.MomentAt(at_->x);
}
