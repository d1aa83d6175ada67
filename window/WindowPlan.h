#pragma once
// What a window opens as: the command line first, then what the last run left,
// then the defaults.
#include <optional>
#include <string>

#include "window/Scaling.h"
#include "window/Window.h"

// The smallest side a remembered window may have.
inline constexpr int kSmallestSide = 120;

struct WindowPlan {
    bool fullScreen = true;
    WindowSize windowSize;
    Scaling scaling = kDefaultScaling;
    std::string note;  // one line for the player when the asked-for size had to shrink
};

// `asked.remembered` fills in what the command line leaves open.
WindowPlan PlanWindow(const WindowSettings& asked, WindowSize desktop);
