#include "runner/KeptRuns.h"

#include <algorithm>
#include <string_view>
#include <tuple>

#include "files/HeldFolders.h"
#include "files/UserFolders.h"

namespace {

constexpr std::string_view kExtension = "keys";

}  // namespace

std::vector<std::string> RunsToRemove(std::vector<StampedFile> runs, const std::string& kept, std::size_t keep) {
    std::erase_if(runs, [&kept](const StampedFile& run) { return run.name == kept; });
    if (keep == 0 || runs.size() < keep) return {};
    std::sort(runs.begin(), runs.end(), [](const StampedFile& a, const StampedFile& b) {
        return std::tie(a.modified.tv_sec, a.modified.tv_nsec, a.stamp, a.attempt) <
               std::tie(b.modified.tv_sec, b.modified.tv_nsec, b.stamp, b.attempt);
    });
    std::vector<std::string> old;
    for (std::size_t i = 0; i + keep <= runs.size(); ++i) old.push_back(runs[i].name);
    return old;
}

Result<std::string> KeepRun(const std::string& run) {
    const std::string state = StateFolder();
    if (state.empty()) return Failure{"no folder to keep runs in (HOME is not set)"};
    const std::string folder = state + "/runs";
    const Result<UniqueFd> held = HoldKeptFolder(folder);
    if (!held) return Failure{held.error()};
    Result<std::string> path = SaveStamped(held->get(), folder, kExtension, run, "the runs folder");
    if (!path) return path;
    // Removing the old ones is tidying: what cannot be listed or removed stays.
    const std::string name = path->substr(folder.size() + 1);
    RemoveFilesIn(held->get(), RunsToRemove(StampedFilesIn(held->get(), kExtension), name, kKeptRuns));
    return path;
}
