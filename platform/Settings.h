#pragma once
// The settings a window remembers between runs, as the text of a small INI file:
//
//   [window]
//   fullscreen = yes
//   width = 1280
//   height = 960
//   scaling = sharp
//
// Parsing and formatting are pure; platform/SettingsFile.h reads and writes the file.
#include <optional>
#include <string>
#include <string_view>

#include "platform/Scaling.h"
#include "platform/Window.h"

struct WindowSize {
    int width = 0, height = 0;
    bool operator==(const WindowSize&) const = default;
};

struct StoredSettings {
    std::optional<bool> fullScreen;
    std::optional<WindowSize> windowSize;  // the window's size when not full screen
    std::optional<Scaling> scaling;
    bool operator==(const StoredSettings&) const = default;
};

struct ParsedSettings {
    StoredSettings settings;
    std::string problem;  // empty for a sound file; else the first fault, and no settings
};

// Blank lines and lines starting with # or ; are skipped. A file with anything
// else out of place is damaged as a whole: half a file is not what was saved.
ParsedSettings ParseSettings(std::string_view text);

std::string FormatSettings(const StoredSettings& settings);

// The window a run opens: the command line first, then what was remembered, then
// the defaults.
struct WindowPlan {
    bool fullScreen = true;
    WindowSize windowSize;
    Scaling scaling = kDefaultScaling;
    std::string note;  // one line for the player when the asked-for size had to shrink
};

WindowPlan PlanWindow(const WindowSettings& asked, const StoredSettings& stored, WindowSize desktop);
