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

#include "runner/Messages.h"
#include "runner/UniqueFd.h"
#include "runner/UserFolders.h"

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

}  // namespace

std::string SettingsFilePath() {
    const std::string folder = ConfigFolder();
    return folder.empty() ? std::string() : folder + "/settings.ini";
}

namespace {

// The file's text, read by the rules LoadSettings gives; none when there is no
// usable file, which `warn` says, unless it is missing or `warn` is false.
std::optional<std::string> ReadSettingsText(const std::string& path, bool warn) {
    const auto refuse = [&](const std::string& problem) {
        if (warn) Refuse(path, problem);
        return std::nullopt;
    };
    const auto tooLarge = [&] {
        if (warn) Warn(path, std::string("is larger than ") + kMaxSettingsText + kDefaults);
        return std::nullopt;
    };
    // Looked at before it is opened, so a pipe or a device is never opened at all.
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) return refuse("cannot be read (" + Reason(errno) + ")");
        return std::nullopt;
    }
    if (const std::string kind = NotRegular(info.st_mode); !kind.empty()) return refuse(kind);
    if (static_cast<std::uintmax_t>(info.st_size) > kMaxSettingsBytes) return tooLarge();
    // Should it have been swapped for a pipe since, the open does not wait for a writer.
    const UniqueFd file(open(path.c_str(), O_RDONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
    if (!file) return refuse("cannot be read (" + Reason(errno) + ")");
    if (fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) return refuse("is not a regular file");
    // One byte more than the bound tells a file that grew since.
    std::string text(kMaxSettingsBytes + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t part = read(file.get(), text.data() + got, text.size() - got);
        if (part < 0 && errno == EINTR) continue;
        if (part < 0) return refuse("cannot be read (" + Reason(errno) + ")");
        if (part == 0) break;
        got += static_cast<std::size_t>(part);
    }
    if (got > kMaxSettingsBytes) return tooLarge();
    text.resize(got);
    return text;
}

}  // namespace

StoredSettings LoadSettings(const std::string& path) {
    const std::optional<std::string> text = ReadSettingsText(path, true);
    if (!text) return {};
    const ParsedSettings parsed = ParseSettings(*text);
    if (!parsed.problem.empty()) Warn(path, parsed.problem + kDefaults);
    return parsed.settings;
}

RunSettings LoadRunSettings(const std::string& path) {
    const std::optional<std::string> text = ReadSettingsText(path, false);
    return text ? ParseSettings(*text).runs : RunSettings{};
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
    if (const Status saved = WriteOutput({"settings", path}, FormatSettings(settings, LoadRunSettings(path))); !saved) {
        Report(saved.error() + "; the settings cannot be saved");
    }
}
