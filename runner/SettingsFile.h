#pragma once
// The remembered settings on disk: $XDG_CONFIG_HOME/zoklad/settings.ini. They are
// a convenience, never a reason not to start: every failure is one warning line
// on stderr, and the defaults.
#include <string>
#include <vector>

#include "files/Outputs.h"
#include "messages/Result.h"
#include "runner/Settings.h"

// Empty when there is no folder to keep it in.
std::string SettingsFilePath();

struct LoadedSettings {
    StoredSettings window;
    KeyMap keys;
};

// A missing file remembers nothing. Only a regular file (or a link to one) is
// read, and one of at most 64 KiB: anything else (a folder, a pipe, a device,
// a loop of links, a file that cannot be read) warns, remembers nothing, and is
// left as it is when the settings are saved, without a second warning. A damaged
// or larger file warns and is replaced when they are saved. Each [keys] line
// that does not read warns on its own and is left out; the other keys hold.
LoadedSettings LoadSettings(const std::string& path);

// The [runs] section, read as LoadSettings reads the file but without a word: a
// file that cannot be used has been warned about as the window opened, and
// keeps the games as a sound file would by default.
RunSettings LoadRunSettings(const std::string& path);

// Through a temporary file of a unique name renamed over the old one, so a run
// ending beside another never leaves half a file. Only a regular file, a link to
// one, or a name that is free is saved to; anything else, or a failure, warns.
// The file's [keys] lines are kept as they are in it at the time, and its [runs]
// section stays as it was.
void SaveSettings(const std::string& path, const StoredSettings& settings);
