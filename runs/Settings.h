#pragma once
// The settings file, a small INI file of what a window remembers between runs
// and of the player's own choices:
//
//   [window]
//   fullscreen = yes
//   width = 1280
//   height = 960
//   scaling = sharp
//   palette = red-green
//
//   [runs]
//   keep = no
//
//   [keys]
//   Right = D
//
// The game owns the [window] section's settings, and writes them as the window
// closes. Every other line is the player's, kept as it stands in the file then:
// the [runs] section (no: no game played in a window is kept in the runs
// folder), the [keys] section (runs/KeyMapLines.h), comments, blank lines, and
// whatever does not read. Reading and merging are pure; runner/SettingsFile.h
// reads and writes the file.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "window/KeyPlaces.h"
#include "window/Window.h"
#include "window/WindowPlan.h"

struct Settings {
    StoredSettings window;
    std::optional<bool> keepRuns;  // default: every game played in a window is kept
    KeyMap keys;
    bool operator==(const Settings&) const = default;
};

struct ParsedSettings {
    Settings settings;
    // One for each line that does not read, in the lines' order (but a side of
    // the window without the other, last): `line 2, "widht = 800": unknown
    // setting in [window]; the line is left out`.
    std::vector<std::string> problems;
};

// Every line that reads is applied, whatever the others say. A setting's first
// line in its section is the one that counts; blank lines and those starting
// with # or ; are skipped.
ParsedSettings ParseSettings(std::string_view text);

// `standing`, the file as it is now (empty for none), with the settings the
// game owns as `settings` has them: each on its first line, where it stands;
// one the file lacks after the last setting of its section, or in a section of
// its own at the end. The keys given in the menu (StoredSettings::assignedKeys)
// go in [keys]: each on the line for its place, in place of what that line
// said, or after the section's last line. Every other line stays as it
// stands, byte for byte.
std::string MergeSettings(std::string_view standing, const Settings& settings);
