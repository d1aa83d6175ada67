#pragma once
// The settings on disk: $XDG_CONFIG_HOME/zoklad/settings.ini, read once as a
// window game opens and written once as it closes. They are a convenience,
// never a reason not to start: every failure is one warning line on stderr.
#include <string>

#include "runs/Settings.h"
#include "window/Window.h"

// Empty when there is no folder to keep it in.
std::string SettingsFilePath();

struct LoadedSettings {
    std::string path;  // empty: nothing is read or saved
    Settings settings;
    bool leftAlone = false;  // refused when read: never saved over, nor warned about again
};

// A missing file says nothing. Only a regular file (or a link to one) of at
// most 64 KiB is read: anything else (a folder, a pipe, a device, a loop of
// links, a file that cannot be read or is larger) warns, gives the defaults and
// is left alone. Each line that does not read warns on its own; the others hold.
LoadedSettings LoadSettings(std::string path);

// The window's settings as `window` has them now, merged into the file as it
// stands by then (runs/Settings.h), through a temporary file renamed over it,
// so a run ending beside another never leaves half a file; a settings file kept
// as a link to elsewhere (as dotfiles often are) stays a link. A file that is
// no longer a regular file, or a failure, warns, and the file is left as it is.
void SaveSettings(const LoadedSettings& loaded, const StoredSettings& window);
