#pragma once
// The command line. The game itself reads none; these options are the runner's.
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Scaling.h"
#include "screen/Keyboard.h"

struct Options {
    bool windowed = false;
    bool fullScreen = false;  // neither: as the last run left it
    int scale = 0;            // 0: as the last run left it, or the largest of 1 and 2 that fits the desktop
    std::optional<Scaling> scaling;
    double speed = 1.0;
    bool headless = false;
    std::vector<KeyText> keys;  // from every --keys and --keys-file, in command-line order
    std::string recordPath;
    std::string screenshotPath;
    std::string statePath;
    bool help = false;
    bool version = false;
};

struct OptionsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `args` excludes the program name. Reads the --keys-file files; any bad input
// throws OptionsError with one clear message.
Options ParseOptions(const std::vector<std::string>& args);

std::string UsageText();
