#pragma once
// What a window opens as: the command line first, then what the last run left,
// then the defaults; and what a window hands back to be remembered.
#include <optional>
#include <string>

#include "window/Scaling.h"
#include "window/Window.h"

struct WindowSize {
    int width = 0, height = 0;
    bool operator==(const WindowSize&) const = default;
};

// What a window remembers between runs.
struct StoredSettings {
    std::optional<bool> fullScreen;
    std::optional<WindowSize> windowSize;  // the window's size when not full screen
    std::optional<Scaling> scaling;
    bool operator==(const StoredSettings&) const = default;
};

// The smallest side a remembered window may have.
inline constexpr int kSmallestSide = 120;

struct WindowPlan {
    bool fullScreen = true;
    WindowSize windowSize;
    Scaling scaling = kDefaultScaling;
    std::string note;  // one line for the player when the asked-for size had to shrink
};

WindowPlan PlanWindow(const WindowSettings& asked, const StoredSettings& stored, WindowSize desktop);
