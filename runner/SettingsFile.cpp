#include "runner/SettingsFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "files/UniqueFd.h"
#include "files/UserFolders.h"
#include "messages/Messages.h"
#include "runs/KeyMapLines.h"

namespace {

// A saved file is a hundred bytes or so; anything near this is not one of ours,
// and reading a huge (or sparse) file would cost its size in memory and time.
constexpr std::size_t kMaxSettingsBytes = std::size_t{64} << 10;
constexpr const char* kMaxSettingsText = "64 KiB";

constexpr const char* kDefaults = "; using the default settings";
constexpr const char* kDefaultsKept = "; using the default settings, and it is left as it is";

void Warn(const std::string& path, const std::string& problem) { Report(path + ": " + problem); }

// The file the load found unusable and said so: its save would only say it again.
std::string refusedPath;

void Refuse(const std::string& path, const std::string& problem) {
    Warn(path, problem + kDefaultsKept);
    refusedPath = path;
}

// Why a file of this kind is not a settings file; empty for a regular file.
std::string NotRegular(mode_t mode) {
    if (S_ISREG(mode)) return {};
    return S_ISDIR(mode) ? "is a directory" : "is not a regular file";
}

// The file's text; none for a missing file, or one that cannot be read as a
// settings file, and then why.
struct FileText {
    std::optional<std::string> text;
    std::string problem;     // empty for a missing file
    bool leftAlone = false;  // not a file to replace when the settings are saved
};

FileText ReadSettingsFile(const std::string& path) {
    const auto leftAlone = [](const std::string& problem) { return FileText{std::nullopt, problem, true}; };
    // Looked at before it is opened, so a pipe or a device is never opened at all.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) return leftAlone("cannot be read (" + Reason(errno) + ")");
        return {};
    }
    if (const std::string kind = NotRegular(info.st_mode); !kind.empty()) return leftAlone(kind);
    const auto tooLarge = [] {
        return FileText{std::nullopt, std::string("is larger than ") + kMaxSettingsText, false};
    };
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxSettingsBytes) return tooLarge();
    // Should it have been swapped for a pipe since, the open does not wait for a writer.
    const UniqueFd file(open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!file) return leftAlone("cannot be read (" + Reason(errno) + ")");
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return leftAlone("is not a regular file");
    // One byte more than the bound tells a file that grew since.
    std::string text(kMaxSettingsBytes + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t part = read(file.get(), text.data() + got, text.size() - got);
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) return leftAlone("cannot be read (" + Reason(errno) + ")");
        if (part == 0) break;
        got += static_cast<std::size_t>(part);
    }
    if (got > kMaxSettingsBytes) return tooLarge();
    text.resize(got);
    return {std::move(text), {}, false};
}

}  // namespace

std::string SettingsFilePath() {
    const std::string folder = ConfigFolder();
    return folder.empty() ? std::string() : folder + "/settings.ini";
}

LoadedSettings LoadSettings(const std::string& path) {
    const FileText file = ReadSettingsFile(path);
    if (!file.text) {
        if (file.leftAlone) {
            Refuse(path, file.problem);
        } else if (!file.problem.empty()) {
            Warn(path, file.problem + kDefaults);
        }
        return {};
    }
    const ParsedSettings parsed = ParseSettings(*file.text);
    if (!parsed.problem.empty()) Warn(path, parsed.problem + kDefaults);
    for (const std::string& problem : parsed.keyProblems) Warn(path, problem + std::string(kKeyLineLeftOut));
    return {parsed.settings, parsed.keys};
}

RunSettings LoadRunSettings(const std::string& path) {
    const FileText file = ReadSettingsFile(path);
    return file.text ? ParseSettings(*file.text).runs : RunSettings{};
}

void SaveSettings(const std::string& path, const StoredSettings& settings) {
    if (path == refusedPath) return;
    // Written through, a pipe would wait for a reader and a device take the text.
    struct stat info {};
    if (stat(path.c_str(), &info) == 0) {
        if (const std::string kind = NotRegular(info.st_mode); !kind.empty()) {
            return Warn(path, kind + "; the settings are not saved");
        }
    } else if (errno != ENOENT) {
        return Warn(path, "cannot be saved (" + Reason(errno) + ")");
    }
    const std::filesystem::path target(path);
    std::error_code error;
    std::filesystem::create_directories(target.parent_path(), error);
    if (error) return Warn(path, "cannot be saved: " + error.message());
    // Written as the run's outputs are: whole or not at all, and a settings file
    // kept as a link to elsewhere (as dotfiles often are) stays a link.
    // The player's keys and the [runs] section as they stand in the file now,
    // edited while the game ran or not.
    const FileText file = ReadSettingsFile(path);
    const ParsedSettings standing = file.text ? ParseSettings(*file.text) : ParsedSettings{};
    if (const Status saved =
            WriteOutput({"settings", path}, FormatSettings(settings, standing.keyLines, standing.runs));
        !saved) {
        Report(saved.error() + "; the settings cannot be saved");
    }
}
