#pragma once
// The remembered settings on disk: $XDG_CONFIG_HOME/zoklad/settings.ini. They are
// a convenience, never a reason not to start: every failure is one warning line
// on stderr.
#include <string>

#include "runner/Settings.h"

// Empty when there is no folder to keep it in.
std::string SettingsFilePath();

// A missing file remembers nothing; an unreadable or damaged one warns and
// remembers nothing.
StoredSettings LoadSettings(const std::string& path);

// The [runs] section, read without a word: a damaged file has been warned about
// as the window opened, and keeps the games as a sound file would by default.
RunSettings LoadRunSettings(const std::string& path);

// Through a temporary file of a unique name renamed over the old one, so a run
// ending beside another never leaves half a file; the [runs] section stays as
// it was. Warns when it cannot.
void SaveSettings(const std::string& path, const StoredSettings& settings);
