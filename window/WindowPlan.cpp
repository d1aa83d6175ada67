#include "window/WindowPlan.h"

#include <algorithm>

#include "screen/Screen.h"

namespace {

// The largest whole multiple of the screen up to `most` that fits, at least 1.
int FittingScale(int most, WindowSize room) {
    int scale = most;
    while (scale > 1 && (Screen::kWidth * scale > room.width || Screen::kHeight * scale > room.height)) --scale;
    return scale;
}

constexpr int kUnmeasuredScale = 2;

WindowSize Scaled(int scale) { return {Screen::kWidth * scale, Screen::kHeight * scale}; }

// One side's start in a room of `room` for `size` with frames of `before` and `after`.
int Centred(int start, int room, int size, int before, int after) {
    return start + std::max(0, (room - before - size - after) / 2) + before;
}

}  // namespace

WindowPlan PlanWindow(const WindowSettings& asked, std::optional<WindowSize> desktop, WindowFrame frame) {
    const StoredSettings& stored = asked.remembered;
    WindowPlan plan;
    plan.fullScreen = asked.fullScreen.value_or(stored.fullScreen.value_or(true));
    plan.scaling = asked.scaling.value_or(stored.scaling.value_or(kDefaultScaling));
    plan.palette = asked.palette ? asked.palette : stored.palette ? stored.palette : &GamePalette();
    if (!desktop) {
        plan.windowSize = asked.scale > 0     ? Scaled(asked.scale)
                          : stored.windowSize ? *stored.windowSize
                                              : Scaled(kUnmeasuredScale);
        return plan;
    }
    const WindowSize room{desktop->width - frame.left - frame.right, desktop->height - frame.top - frame.bottom};
    if (asked.scale > 0) {
        const int scale = FittingScale(asked.scale, room);
        if (scale < asked.scale) {
            plan.note = "--scale " + std::to_string(asked.scale) + " does not fit the " +
                        std::to_string(desktop->width) + " x " + std::to_string(desktop->height) +
                        " desktop; using --scale " + std::to_string(scale);
        }
        plan.windowSize = Scaled(scale);
    } else if (stored.windowSize) {
        // The desktop may have shrunk since, or the window moved to a smaller display.
        plan.windowSize = {std::min(stored.windowSize->width, std::max(kSmallestSide, room.width)),
                           std::min(stored.windowSize->height, std::max(kSmallestSide, room.height))};
    } else {
        // As large as the desktop has room for: no more than a whole multiple fits.
        plan.windowSize = Scaled(FittingScale(room.height / Screen::kHeight, room));
    }
    return plan;
}

WindowPlace PlaceWindow(WindowSize size, DesktopArea desktop, WindowFrame frame) {
    return {Centred(desktop.x, desktop.width, size.width, frame.left, frame.right),
            Centred(desktop.y, desktop.height, size.height, frame.top, frame.bottom)};
}
