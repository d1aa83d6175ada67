#pragma once
// The pointer as both backends report it, and what it means over a run's
// timeline: a press on the bar and the drag that follows it seek to the
// moment under the pointer.
#include <cstddef>
#include <optional>
#include <vector>

#include "window/Timeline.h"
#include "window/Watch.h"

struct PointerEvent {
    enum class Kind {
        Move,     // to (x, y)
        Press,    // the main button down at (x, y)
        Release,  // the main button up at (x, y)
        Leave,    // out of the window
    };
    Kind kind = Kind::Move;
    int x = 0, y = 0;  // in the window's pixels, as the picture is laid out in them
};

struct PointerAt {
    int x = 0, y = 0;
};

class TimelinePointer {
public:
    // The asks of one event, over a timeline laid out as `layout`: a seek
    // where a press on the bar or the drag after it comes to another moment.
    // A drag begun on the row of keys goes from key to key; one begun
    // elsewhere on the bar follows the track, wherever the pointer goes.
    std::vector<WatchAsk> Take(const PointerEvent& event, const TimelineLayout& layout);

    // Where the pointer is, while it is over the window.
    const std::optional<PointerAt>& At() const { return at_; }
    bool Dragging() const { return dragging_; }
    // The moment it points at on the bar, if it does.
    std::optional<std::size_t> Pointed(const TimelineLayout& layout) const;

private:
    std::optional<std::size_t> Dragged(const TimelineLayout& layout) const;

    std::optional<PointerAt> at_;
    bool dragging_ = false;
    bool onKeys_ = false;                    // the drag began on the row of keys
    std::optional<std::size_t> lastSought_;  // the drag's last seek
};
