#include "files/UserFolders.h"

#include <cstdlib>

namespace {

constexpr const char* kOwnFolder = "/zoklad";

// A relative value is to be ignored, as if it were not set.
std::string Folder(const char* variable, const char* underHome) {
    const char* base = std::getenv(variable);
    if (base && base[0] == '/') return base + std::string(kOwnFolder);
    const char* home = std::getenv("HOME");
    if (home && home[0] == '/') return home + std::string(underHome) + kOwnFolder;
    return {};
}

}  // namespace

std::string ConfigFolder() { return Folder("XDG_CONFIG_HOME", "/.config"); }

std::string DataFolder() { return Folder("XDG_DATA_HOME", "/.local/share"); }

std::string StateFolder() { return Folder("XDG_STATE_HOME", "/.local/state"); }
