#pragma once
// What the runner asks of a window, whichever library draws it. The program's
// main hands the runner a way to open one; a build without a window hands none.
#include <memory>
#include <string>

#include "screen/Backend.h"
#include "screen/Screen.h"

struct WindowSettings {
    bool windowed = false;  // full-screen on the whole desktop otherwise
    int scale = 0;          // window size factor; 0 picks the largest of 1 and 2 that fits
    double speed = 1.0;     // the game runs this many times as fast
};

// Opens a window showing `screen`. Returns null and sets `error` to one clear line
// when it cannot.
using WindowOpener = std::unique_ptr<Backend> (*)(const WindowSettings& settings, const Screen& screen,
                                                  std::string& error);
