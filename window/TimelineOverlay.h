#pragma once
// The timeline of a run watched, as a window lays it over the picture: shown
// while the watch is paused, and while the pointer moves and a couple of
// seconds after, then fading out; laid out for wherever the picture lies, and
// drawn again only when the watch, the pointer or the picture has changed.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "window/Overlay.h"
#include "window/Timeline.h"
#include "window/Watch.h"
#include "window/WindowPointer.h"

class TimelineOverlay {
public:
    // The time from any fixed start, as the pacer counts it.
    using Time = std::chrono::nanoseconds;
    static constexpr Time kShownAfterMotion = std::chrono::seconds(2);
    static constexpr Time kFading = std::chrono::milliseconds(500);

    // `run` and `colours` must outlive it. It is shown from `now` as if the
    // pointer had just moved, so that the player sees it is there.
    TimelineOverlay(const WatchedRun& run, const OverlayColours& colours, Time now);

    // A pointer event over a picture that lies at `picture`: the asks it makes.
    std::vector<WatchAsk> Pointer(const PointerEvent& event, PictureRect picture, Time now);
    // What Image would hand out differs from what it last did.
    bool Stale(PictureRect picture, Time now) const;
    // What to lay over a picture at `picture` as of `now`; none while hidden.
    const OverlayImage* Image(PictureRect picture, Time now);

private:
    int Opacity(Time now) const;
    // The image is drawn from the watch and the pointer as they are, for `picture`.
    bool Drawn(PictureRect picture) const;
    std::optional<std::size_t> Pointed() const;
    const TimelineLayout& Layout(PictureRect picture);

    const WatchedRun& run_;
    const OverlayColours& colours_;
    TimelinePointer pointer_;
    Time moved_;  // when the pointer last moved
    // As last drawn: from what, and the layout of it.
    OverlayImage image_;
    std::optional<std::uint64_t> drawnVersion_;
    std::optional<TimelineLayout> layout_;
    std::optional<std::size_t> drawnPointed_;
    int drawnPointerX_ = 0;
    std::optional<TimelinePoint> point_;  // the last moment pointed at
};
