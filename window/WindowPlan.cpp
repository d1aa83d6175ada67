#include "window/WindowPlan.h"

#include <algorithm>

#include "screen/Screen.h"

namespace {

constexpr int kAutoScale = 2;

// The largest whole multiple of the screen that fits, at least 1.
int FittingScale(int wanted, WindowSize desktop) {
    int scale = wanted;
    while (scale > 1 && (Screen::kWidth * scale > desktop.width || Screen::kHeight * scale > desktop.height)) --scale;
    return scale;
}

WindowSize Scaled(int scale) { return {Screen::kWidth * scale, Screen::kHeight * scale}; }

}  // namespace

WindowPlan PlanWindow(const WindowSettings& asked, WindowSize desktop) {
    const StoredSettings& stored = asked.remembered;
    WindowPlan plan;
    plan.fullScreen = asked.fullScreen.value_or(stored.fullScreen.value_or(true));
    plan.scaling = asked.scaling.value_or(stored.scaling.value_or(kDefaultScaling));
    if (asked.scale > 0) {
        const int scale = FittingScale(asked.scale, desktop);
        if (scale < asked.scale) {
            plan.note = "--scale " + std::to_string(asked.scale) + " does not fit the " +
                        std::to_string(desktop.width) + " x " + std::to_string(desktop.height) +
                        " desktop; using --scale " + std::to_string(scale);
        }
        plan.windowSize = Scaled(scale);
    } else if (stored.windowSize) {
        // The desktop may have shrunk since, or the window moved to a smaller display.
        plan.windowSize = {std::min(stored.windowSize->width, std::max(kSmallestSide, desktop.width)),
                           std::min(stored.windowSize->height, std::max(kSmallestSide, desktop.height))};
    } else {
        plan.windowSize = Scaled(FittingScale(kAutoScale, desktop));
    }
    return plan;
}
