/*
 * Finds, loads and saves the settings file. LoadSettings gives back the path and what was read,
 * and SaveSettings needs that same value when the window closes, to know where to write and
 * whether it may.
 */
#include "runner/SettingsFile.h"

#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>

#include "files/Outputs.h"
#include "files/SmallFiles.h"
#include "files/UserFolders.h"
#include "messages/Messages.h"
#include "messages/Result.h"

std::string SettingsFilePath() {
    const std::string folder = ConfigFolder();
    return folder.empty() ? std::string() : folder + "/settings.ini";
}

LoadedSettings LoadSettings(std::string path) {
    LoadedSettings loaded{std::move(path), {}, false};
    if (loaded.path.empty()) return loaded;
    const Result<std::optional<std::string>> file = LoadSmallFile(loaded.path);
    if (!file) {
        Report(loaded.path + ": " + file.error() + "; using the default settings, and it is left as it is");
        // Makes SaveSettings return at once, so a file that could not be read is not overwritten.
        loaded.leftAlone = true;
    } else if (*file) {
        ParsedSettings parsed = ParseSettings(**file);
        for (const std::string& problem : parsed.problems) Report(loaded.path + ": " + problem);
        loaded.settings = std::move(parsed.settings);
    }
    return loaded;
}

void SaveSettings(const LoadedSettings& loaded, const StoredSettings& window) {
    if (loaded.path.empty() || loaded.leftAlone) return;
    // Starts from what was loaded and replaces the window's part alone.
    Settings now = loaded.settings;
    now.window = window;
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(loaded.path).parent_path(), error);
    if (error) return Report(loaded.path + ": cannot be saved (" + error.message() + ")");
    // The merge works on the text handed over at the rewrite, not on what LoadSettings read
    // earlier; no text counts as empty.
    const Status saved = RewriteOutput({"settings", loaded.path}, [&now](std::optional<std::string_view> standing) {
        return MergeSettings(standing.value_or(""), now);
    });
    if (!saved) Report(saved.error() + "; the settings are not saved");
}
