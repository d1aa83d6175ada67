#pragma once
// What a window opens as: the command line first, then what the last run left,
// then the defaults; and where on the desktop it goes.
#include <optional>
#include <string>

#include "window/Scaling.h"
#include "window/Window.h"

// The smallest side a remembered window may have.
inline constexpr int kSmallestSide = 120;

// The frame a window manager draws around the window: each border's width.
struct WindowFrame {
    int top = 0, left = 0, bottom = 0, right = 0;
    bool operator==(const WindowFrame&) const = default;
};

// The part of a display that windows may take: the whole of it but the panels
// and docks.
struct DesktopArea {
    int x = 0, y = 0, width = 0, height = 0;
};

struct WindowPlan {
    bool fullScreen = true;
    WindowSize windowSize;  // the inside of the window, without its frame
    Scaling scaling = kDefaultScaling;
    const DisplayPalette* palette = &GamePalette();
    std::string note;  // one line for the player when the asked-for size had to shrink
};

// `asked.remembered` fills in what the command line leaves open. The window
// and its frame together fit `desktop`; one that cannot be measured shrinks
// nothing, and the default window is then twice the screen.
WindowPlan PlanWindow(const WindowSettings& asked, std::optional<WindowSize> desktop, WindowFrame frame);

struct WindowPlace {
    int x = 0, y = 0;
    bool operator==(const WindowPlace&) const = default;
};

// Where the inside of a window of `size` goes: centred in `desktop` with its
// frame, and where it is too big for that, with the frame's top left corner at
// the desktop's.
WindowPlace PlaceWindow(WindowSize size, DesktopArea desktop, WindowFrame frame);
