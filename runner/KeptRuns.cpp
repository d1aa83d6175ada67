#include "runner/KeptRuns.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>
#include <utility>

#include "files/StampedFiles.h"
#include "files/UserFolders.h"

namespace {

constexpr std::string_view kPrefix = "zoklad-";
constexpr std::string_view kExtension = "keys";
constexpr std::string_view kSuffix = ".keys";
constexpr std::size_t kStampLength = 15;  // YYYYMMDD-HHMMSS

bool AllDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// When a kept run was made: its time stamp, then its number within the second.
std::optional<std::pair<std::string, int>> MadeAt(std::string_view name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
    name = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    if (name.size() < kStampLength) return std::nullopt;
    const std::string_view stamp = name.substr(0, kStampLength);
    if (!AllDigits(stamp.substr(0, 8)) || stamp[8] != '-' || !AllDigits(stamp.substr(9))) return std::nullopt;
    int attempt = 1;
    const std::string_view rest = name.substr(kStampLength);
    if (!rest.empty()) {
        const std::string_view number = rest.substr(1);
        if (rest[0] != '-' || !AllDigits(number)) return std::nullopt;
        const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), attempt);
        if (error != std::errc() || end != number.data() + number.size() || attempt < 2) return std::nullopt;
    }
    return std::pair{std::string(stamp), attempt};
}

}  // namespace

std::vector<std::string> RunsToRemove(const std::vector<std::string>& names, std::size_t keep) {
    std::vector<std::pair<std::pair<std::string, int>, std::string>> runs;
    for (const std::string& name : names) {
        if (auto made = MadeAt(name)) runs.emplace_back(std::move(*made), name);
    }
    if (runs.size() <= keep) return {};
    std::sort(runs.begin(), runs.end());
    std::vector<std::string> old;
    for (std::size_t i = 0; i + keep < runs.size(); ++i) old.push_back(runs[i].second);
    return old;
}

Result<std::string> KeepRun(const std::string& run) {
    const std::string state = StateFolder();
    if (state.empty()) return Failure{"no folder to keep runs in (HOME is not set)"};
    const std::string folder = state + "/runs";
    Result<std::string> path = SaveStamped(folder, kExtension, run, "the runs folder");
    if (!path) return path;
    // Removing the old ones is tidying: what cannot be listed or removed stays.
    std::error_code error;
    std::vector<std::string> names;
    for (std::filesystem::directory_iterator at(folder, error), end; !error && at != end; at.increment(error)) {
        names.push_back(at->path().filename().string());
    }
    for (const std::string& name : RunsToRemove(names, kKeptRuns)) {
        std::filesystem::remove(std::filesystem::path(folder) / name, error);
    }
    return path;
}
