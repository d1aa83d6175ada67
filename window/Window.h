#pragma once
// What the runner asks of a window, whichever library draws it. The program's
// main hands the runner a way to open one; a build without a window hands none.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "screen/Backend.h"
#include "screen/Screen.h"
#include "window/Scaling.h"

// What the command line asked for; what it leaves open comes from the settings
// remembered from the last run, or the defaults.
struct WindowSettings {
    std::optional<bool> fullScreen;  // default: full screen on the whole desktop
    int scale = 0;                   // window size factor; 0: remembered, or the largest of 1 and 2 that fits
    std::optional<Scaling> scaling;  // default: kDefaultScaling
    double speed = 1.0;              // the game runs this many times as fast
    std::string settingsFile;        // where settings are remembered; empty: nowhere
    // The run so far, which the pictures the window saves carry; none: no run.
    std::function<std::string()> runSoFar;
};

// Opens a window showing `screen`. Returns null and sets `error` to one clear line
// when it cannot.
using WindowOpener = std::unique_ptr<Backend> (*)(const WindowSettings& settings, const Screen& screen,
                                                  std::string& error);
