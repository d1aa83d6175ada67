#pragma once
// The settings a window remembers between runs, and the player's own keys, as
// the text of a small INI file:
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
//   [keys]
//   Right = D
//
// The window writes its section; the [runs] section is the player's (no: no game
// played in a window is kept in the runs folder), and so is the [keys] section,
// written by hand (runs/KeyMapLines.h) and kept as it is. Parsing and
// formatting are pure; runner/SettingsFile.h reads and writes the file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/WindowPlan.h"

struct RunSettings {
    std::optional<bool> keep;  // default: every game played in a window is kept
    bool operator==(const RunSettings&) const = default;
};

struct ParsedSettings {
    StoredSettings settings;
    RunSettings runs;
    std::string problem;                   // empty for a sound file; else the first fault, and no settings
    KeyMap keys;                           // read whatever the problem
    std::vector<std::string> keyProblems;  // one for each [keys] line left out
    std::string keyLines;                  // the [keys] sections' lines as written, each with its newline
};

// Blank lines and lines starting with # or ; are skipped. Anything else out of
// place outside [keys] damages the window's settings as a whole: half a window
// is not what was saved. A [keys] line that does not read is left out alone.
ParsedSettings ParseSettings(std::string_view text);

// The window's section, the runs' when it says anything, then `keyLines` under
// [keys] when there are any.
std::string FormatSettings(const StoredSettings& settings, std::string_view keyLines = {},
                           const RunSettings& runs = {});
