#pragma once
// What passes between the runner and a window, whichever library draws it. The
// program's main hands the runner a way to open one; a build without a window
// hands none. The window is mechanism only: what it has for the player, and the
// screenshots asked for, it hands to the runner, which decides what becomes of
// them.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "screen/Backend.h"
#include "screen/Screen.h"
#include "window/Scaling.h"
#include "window/WindowKeys.h"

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

// What the command line asked for; what it leaves open comes from what the last
// run left, or the defaults.
struct WindowSettings {
    std::optional<bool> fullScreen;  // default: full screen on the whole desktop
    int scale = 0;                   // window size factor; 0: remembered, or the largest of 1 and 2 that fits
    std::optional<Scaling> scaling;  // default: kDefaultScaling
    double speed = 1.0;              // the game runs this many times as fast
    StoredSettings remembered;       // as the last run left the window
};

// What the window hands the runner as it happens. Any may be left empty, and
// what it would have been given is dropped.
struct WindowCallbacks {
    std::function<void(std::string_view message)> say;     // one line for the player
    std::function<void(const Screen& screen)> screenshot;  // Print Screen: the screen as it stands
    // Ctrl+Z and Ctrl+Y, in the order pressed, with the keys waiting dropped: to
    // start the game again elsewhere the runner throws, and the exception
    // passes through the window.
    std::function<void(const std::vector<RunnerKey>& takeBacksAndRedos)> move;
    // Ctrl+- or Ctrl+=: the speed asked for, and the speed to run at.
    std::function<double(double asked)> speed;
};

class Window : public Backend {
public:
    // What the next run should start as, asked just before the window closes;
    // nothing when the window is gone and cannot tell.
    virtual std::optional<StoredSettings> Remembered() const = 0;
};

// Opens a window showing `screen`. Returns null and sets `error` to one clear line
// when it cannot.
using WindowOpener = std::unique_ptr<Window> (*)(const WindowSettings& settings, const Screen& screen,
                                                 WindowCallbacks callbacks, std::string& error);
