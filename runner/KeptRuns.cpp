/*
 * Saves a finished run in the runs folder, thins that folder out, and lists it for the menu.
 * KeepRun writes the new file first and removes old ones only once that has succeeded;
 * KeptRunsNewestFirst reads the same folder back. Both work through a held descriptor of the
 * folder. Removal goes by the time of writing, the list by the stamps in the names.
 */
#include "runner/KeptRuns.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <string_view>
#include <tuple>

#include "files/HeldFolders.h"
#include "files/UniqueFd.h"
#include "files/UserFolders.h"
#include "runs/KeptRunLine.h"

namespace {

constexpr std::string_view kExtension = "keys";
// Enough for a run's first line and its kept line.
constexpr std::size_t kHeadBytes = 512;

// Empty when there is no state folder, which both callers test before they use it.
std::string RunsFolder() {
    const std::string state = StateFolder();
    return state.empty() ? state : state + "/runs";
}

std::string Head(int folder, const std::string& name) {
    // O_NOFOLLOW refuses a link by that name, and O_NONBLOCK keeps the open from waiting on a pipe
    // that has no writer.
    const UniqueFd file(openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file) return {};
    std::string head(kHeadBytes, '\0');
    const ssize_t read = pread(file.get(), head.data(), head.size(), 0);
    // A failed read gives an empty head, a short file just the bytes it holds.
    head.resize(read > 0 ? static_cast<std::size_t>(read) : 0);
    return head;
}

// "20270102174552" as "2027-01-02 17:45:52".
std::string Date(const std::string& stamp) {
    if (stamp.size() != 14) return stamp;
    return stamp.substr(0, 4) + "-" + stamp.substr(4, 2) + "-" + stamp.substr(6, 2) + " " + stamp.substr(8, 2) + ":" +
           stamp.substr(10, 2) + ":" + stamp.substr(12, 2);
}

}  // namespace

std::vector<std::string> RunsToRemove(std::vector<StampedFile> runs, const std::string& kept, std::size_t keep) {
    std::erase_if(runs, [&kept](const StampedFile& run) { return run.name == kept; });
    // With a keep of 0 the loop below would step past the end of the list.
    if (keep == 0 || runs.size() < keep) return {};
    std::sort(runs.begin(), runs.end(), [](const StampedFile& a, const StampedFile& b) {
        return std::tie(a.modified.tv_sec, a.modified.tv_nsec, a.stamp, a.attempt) <
               std::tie(b.modified.tv_sec, b.modified.tv_nsec, b.stamp, b.attempt);
    });
    std::vector<std::string> old;
    // The run just saved takes one of the places: with keep at 50 and 52 others, the oldest 3 go
    // and 49 stay beside it.
    for (std::size_t i = 0; i + keep <= runs.size(); ++i) old.push_back(runs[i].name);
    return old;
}

Result<std::string> KeepRun(const std::string& run) {
    const std::string folder = RunsFolder();
    if (folder.empty()) return Failure{"no folder to keep runs in (HOME is not set)"};
    const Result<UniqueFd> held = HoldKeptFolder(folder);
    if (!held) return Failure{held.error()};
    Result<std::string> path = SaveStamped(held->get(), folder, kExtension, run, "the runs folder");
    if (!path) return path;
    // Removing the old ones is tidying: what cannot be listed or removed stays.
    const std::string name = path->substr(folder.size() + 1);
    RemoveFilesIn(held->get(), RunsToRemove(StampedFilesIn(held->get(), kExtension), name, kKeptRuns));
    return path;
}

std::vector<KeptRunItem> KeptRunsNewestFirst() {
    const std::string folder = RunsFolder();
    if (folder.empty()) return {};
    const Result<UniqueFd> held = HoldKeptFolder(folder);
    if (!held) return {};
    std::vector<StampedFile> runs = StampedFilesIn(held->get(), kExtension);
    std::sort(runs.begin(), runs.end(), [](const StampedFile& a, const StampedFile& b) {
        return std::tie(a.stamp, a.attempt) > std::tie(b.stamp, b.attempt);
    });
    std::vector<KeptRunItem> items;
    for (const StampedFile& run : runs) {
        KeptRunItem item{folder + "/" + run.name, Date(run.stamp), std::nullopt, 0};
        // A run whose kept line does not read is still listed, with its date, no outcome and 0
        // keys.
        if (const std::optional<KeptRunSummary> summary = ReadKeptRunLine(Head(held->get(), run.name))) {
            item.outcome = summary->outcome;
            item.keys = summary->keys;
        }
        items.push_back(std::move(item));
    }
    return items;
}
