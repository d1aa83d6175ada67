#pragma once
// The settings a window remembers between runs, as the text of a small INI file:
//
//   [window]
//   fullscreen = yes
//   width = 1280
//   height = 960
//   scaling = sharp
//
//   [runs]
//   keep = no
//
// The [runs] section is the player's own: no = no game played in a window is
// kept in the runs folder. Parsing and formatting are pure; runner/SettingsFile.h reads and writes the file.
#include <optional>
#include <string>
#include <string_view>

#include "window/WindowPlan.h"

struct RunSettings {
    std::optional<bool> keep;  // default: every game played in a window is kept
    bool operator==(const RunSettings&) const = default;
};

struct ParsedSettings {
    StoredSettings settings;
    RunSettings runs;
    std::string problem;  // empty for a sound file; else the first fault, and no settings
};

// Blank lines and lines starting with # or ; are skipped. A file with anything
// else out of place is damaged as a whole: half a file is not what was saved.
ParsedSettings ParseSettings(std::string_view text);

std::string FormatSettings(const StoredSettings& settings, const RunSettings& runs = {});
