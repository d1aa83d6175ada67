/*
 * Lays out and draws a bar along the bottom of the picture: a row of keys around a marker in the
 * middle, a track with marks, and a line of status, with a small picture above for a moment
 * pointed at. The layout fixes the places in window pixels, and both pointing and drawing read
 * them from it, so that a pointer meets what is seen. Drawing needs the layout made from the same
 * view, and a canvas that covers TimelineArea, since the rest is cut off.
 */
#include "window/Timeline.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "screen/Screen.h"

namespace {

// The bar's background lets the picture show through a little.
constexpr int kBarAlpha = 216;

// The game's colours: its text's light cyan, the dimmer cyan of keys gone by,
// white for where the watch stands, grey for what is to come.
constexpr int kBlack = 0;
constexpr int kKeysDone = 3;
constexpr int kGrey = 7;
constexpr int kDarkGrey = 8;
constexpr int kText = 11;
constexpr int kMarker = 14;
constexpr int kWhite = 15;

int MarkColour(TimelineMarkKind kind) {
    switch (kind) {
        case TimelineMarkKind::Title: return 9;  // light blue
        case TimelineMarkKind::Briefing: return kGrey;
        case TimelineMarkKind::Win: return 14;         // yellow
        case TimelineMarkKind::DeathScene: return 12;  // light red
    }
    return kGrey;
}

int KeyColour(std::size_t moment, std::size_t at) {
    if (moment < at) return kKeysDone;
    return moment == at ? kWhite : kGrey;
}

bool Inside(const PictureRect& rect, int x, int y) {
    return x >= rect.x && x < rect.x + rect.w && y >= rect.y && y < rect.y + rect.h;
}

}  // namespace

TimelineLayout LayOutTimeline(PictureRect picture, const TimelineView& view) {
    TimelineLayout layout;
    // The largest whole multiple that fits both ways, and 1 for a picture smaller than the game's
    // screen, where the division gives 0.
    const int s = std::max(1, std::min(picture.w / Screen::kWidth, picture.h / Screen::kHeight));
    const int cellWidth = Screen::kCellWidth * s, cellHeight = Screen::kCellHeight * s;
    const int edge = 4 * s, gap = 2 * s;
    const int bottom = picture.y + picture.h;
    layout.scale = s;
    layout.picture = picture;
    layout.end = view.end;
    // Stacked from the bottom up, each row placed from the one below. For a 640 × 480 picture at
    // (0, 0) the scale is 1: status at y 460, track at 442, keys at 424, and the bar from 420, 60
    // high.
    layout.status = {picture.x + cellWidth, bottom - edge - cellHeight, picture.w - 2 * cellWidth, cellHeight};
    layout.track = {picture.x + cellWidth, layout.status.y - gap - cellHeight, picture.w - 2 * cellWidth, cellHeight};
    layout.keys = {picture.x, layout.track.y - gap - cellHeight, picture.w, cellHeight};
    layout.bar = {picture.x, layout.keys.y - edge, picture.w, bottom - (layout.keys.y - edge)};

    // The keys gone by to the left of the marker, those to come to its right,
    // as many as fit, a space between each.
    layout.marker = picture.x + picture.w / 2;
    const int leftmost = picture.x + cellWidth / 2, rightmost = picture.x + picture.w - cellWidth / 2;
    // The first key still to come, which relies on the keys being in order of moment. A key at
    // `view.at` itself falls to the left of the marker.
    const auto next =
        std::find_if(view.keys.begin(), view.keys.end(), [&](const TimelineKey& key) { return key.moment > view.at; });
    std::vector<TimelineLayout::KeySlot> before;
    int right = layout.marker - cellWidth / 2;
    // Walks back from the marker, so the latest keys get the room, and stops at the first that
    // does not fit rather than skipping it. With the marker at 320 and scale 1, a one-letter name
    // takes 308 to 316 and the next ends at 300.
    for (auto key = std::make_reverse_iterator(next); key != view.keys.rend(); ++key) {
        const int width = TextWidth(key->name, s);
        if (right - width < leftmost) break;
        before.push_back({key->moment, right - width, width});
        right -= width + cellWidth;
    }
    // Gathered from the marker outwards, so turned round to run left to right.
    layout.slots.assign(before.rbegin(), before.rend());
    int left = layout.marker + cellWidth / 2;
    for (auto key = next; key != view.keys.end(); ++key) {
        const int width = TextWidth(key->name, s);
        if (left + width > rightmost) break;
        layout.slots.push_back({key->moment, left, width});
        left += width + cellWidth;
    }
    return layout;
}

int TimelineLayout::X(std::size_t moment) const {
    if (end == 0) return track.x;
    // 64 bits, as a moment times the width may pass what an int holds. Moments beyond the end stay
    // on the last pixel: with a track 624 wide and an end of 1000, moment 500 lies 500 * 623 /
    // 1000 = 311 pixels along.
    return track.x + static_cast<int>(static_cast<std::int64_t>(std::min(moment, end)) * (track.w - 1) /
                                      static_cast<std::int64_t>(end));
}

std::size_t TimelineLayout::MomentAt(int x) const {
    // A track this narrow would leave a span of 0 to divide by, or bounds the wrong way round for
    // the clamp.
    if (track.w <= 1) return 0;
    const std::int64_t along = std::clamp(x - track.x, 0, track.w - 1);
    const std::int64_t span = track.w - 1;
    // Rounded to the nearest moment.
    return static_cast<std::size_t>((along * static_cast<std::int64_t>(end) * 2 + span) / (2 * span));
}

std::optional<std::size_t> TimelineLayout::Pointed(int x, int y) const {
    if (!Inside(bar, x, y)) return std::nullopt;
    // In the row of keys only a name answers, not the gaps. Elsewhere on the bar, the status line
    // included, x alone picks the moment as on the track.
    if (y >= keys.y && y < keys.y + keys.h) {
        for (const KeySlot& slot : slots) {
            if (x >= slot.x && x < slot.x + slot.width) return slot.moment;
        }
        return std::nullopt;
    }
    return MomentAt(x);
}

PictureRect TimelineLayout::PointBox(const TimelinePoint& point, int pointerX) const {
    const int s = scale;
    const int width = point.width * s + 2 * s;
    // The picture, one line of caption, and a border of `s` above, between and below: 160 × 120 at
    // scale 1 makes a box of 162 × 139.
    const int height = point.height * s + Screen::kCellHeight * s + 3 * s;
    // The inner max keeps the upper bound from falling below the lower one when the box is wider
    // than the picture, which std::clamp does not allow.
    const int x = std::clamp(pointerX - width / 2, picture.x, std::max(picture.x, picture.x + picture.w - width));
    const int y = std::max(picture.y, bar.y - height - 2 * s);
    return {x, y, width, height};
}

PictureRect TimelineArea(const TimelineLayout& layout, const TimelinePoint* point, int pointerX) {
    // Only the top moves; the bottom stays the bar's. With the bar at 420 and a box 139 high, the
    // top is 420 - 139 - 2 = 279.
    const int top = point ? std::min(layout.bar.y, layout.PointBox(*point, pointerX).y) : layout.bar.y;
    return {layout.bar.x, top, layout.bar.w, layout.bar.y + layout.bar.h - top};
}

void DrawTimeline(OverlayCanvas& canvas, const TimelineLayout& layout, const TimelineView& view,
                  const TimelinePoint* point, int pointerX) {
    const int s = layout.scale;
    const OverlayColours& colours = canvas.Colours();
    canvas.Fill(layout.bar, WithAlpha(colours[kBlack], kBarAlpha));

    for (const TimelineLayout::KeySlot& slot : layout.slots) {
        const auto key = std::find_if(view.keys.begin(), view.keys.end(),
                                      [&](const TimelineKey& k) { return k.moment == slot.moment; });
        canvas.Text(slot.x, layout.keys.y, s, key->name, KeyColour(slot.moment, view.at));
    }
    canvas.Fill({layout.marker - s, layout.keys.y, 2 * s, layout.keys.h}, colours[kMarker]);

    const PictureRect& track = layout.track;
    const int line = track.y + track.h / 2 - s;
    canvas.Fill({track.x, line, track.w, 2 * s}, colours[kDarkGrey]);
    // One pixel more than the distance, so that the pixel at the current moment is filled even at
    // the start.
    canvas.Fill({track.x, line, layout.X(view.at) - track.x + 1, 2 * s}, colours[kText]);
    for (const TimelineMark& mark : view.marks) {
        canvas.Fill({layout.X(mark.moment), track.y + 3 * s, s, track.h - 6 * s}, colours[MarkColour(mark.kind)]);
    }
    // Drawn after the marks, so it covers any at the same place.
    canvas.Fill({layout.X(view.at) - 2 * s, track.y + s, 4 * s, track.h - 2 * s}, colours[kWhite]);

    const PictureRect& status = layout.status;
    const std::string where = view.where + "  " + view.time;
    canvas.Text(status.x, status.y, s, TextFitting(where, status.w, s), kText);
    // Two blank characters must remain between the two texts. The note is left out whole when it
    // does not fit, and a negative room leaves it out too.
    const int room = status.w - TextWidth(where, s) - Screen::kCellWidth * 2 * s;
    if (!view.note.empty() && TextWidth(view.note, s) <= room) {
        canvas.Text(status.x + status.w - TextWidth(view.note, s), status.y, s, view.note, kGrey);
    }

    if (!point) return;
    const PictureRect box = layout.PointBox(*point, pointerX);
    // Fills the whole box first; the caption's strip and the picture then cover all but a border
    // `s` wide.
    canvas.Fill(box, colours[kGrey]);
    canvas.Fill({box.x + s, box.y + point->height * s + 2 * s, box.w - 2 * s, Screen::kCellHeight * s},
                colours[kBlack]);
    canvas.Picture(box.x + s, box.y + s, s, point->width, point->height, point->picture);
    const std::string_view caption = TextFitting(point->caption, box.w - 2 * s, s);
    canvas.Text(box.x + (box.w - TextWidth(caption, s)) / 2, box.y + point->height * s + 2 * s, s, caption, kWhite);
}
