#include "runner/SettingsFile.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "runner/Messages.h"
#include "runner/Outputs.h"
#include "runner/UserFolders.h"

namespace {

void Warn(const std::string& path, const std::string& problem) { Report(path + ": " + problem); }

// False, with errno set, when the file cannot be opened or read (a directory opens but cannot be read).
bool ReadAll(const std::string& path, std::string& text) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char chunk[4096];
    std::size_t got = 0;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, got);
    const bool failed = std::ferror(file) != 0;
    const int reason = errno;
    std::fclose(file);
    errno = reason;
    return !failed;
}

}  // namespace

std::string SettingsFilePath() {
    const std::string folder = ConfigFolder();
    return folder.empty() ? std::string() : folder + "/settings.ini";
}

StoredSettings LoadSettings(const std::string& path) {
    std::error_code error;
    if (!std::filesystem::exists(path, error)) {
        if (error) Warn(path, "cannot be read (" + error.message() + "); using the default settings");
        return {};
    }
    std::string text;
    if (!ReadAll(path, text)) {
        Warn(path, std::string("cannot be read (") + std::strerror(errno) + "); using the default settings");
        return {};
    }
    const ParsedSettings parsed = ParseSettings(text);
    if (!parsed.problem.empty()) Warn(path, parsed.problem + "; using the default settings");
    return parsed.settings;
}

RunSettings LoadRunSettings(const std::string& path) {
    std::string text;
    if (!ReadAll(path, text)) return {};
    return ParseSettings(text).runs;
}

void SaveSettings(const std::string& path, const StoredSettings& settings) {
    const std::filesystem::path target(path);
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) return Warn(path, "cannot be saved: " + error.message());
    // Written as the run's outputs are: whole or not at all, and a settings file
    // kept as a link to elsewhere (as dotfiles often are) stays a link.
    try {
        WriteOutputs({{{"settings", path}, FormatSettings(settings, LoadRunSettings(path))}});
    } catch (const OutputError& e) {
        Report(std::string(e.what()) + "; the settings cannot be saved");
    }
}
