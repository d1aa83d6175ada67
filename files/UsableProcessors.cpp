/*
 * Counts the processors the program may run on and lowers that to the tightest CPU limit of its
 * control groups. CgroupLimit takes the groups' paths from /proc/self/cgroup, LimitAbove climbs
 * from each to the root, and ProcessorsOfLimit turns a quota and period into a whole number. A
 * limit that is missing or does not parse is passed over, not reported.
 */
#include "files/UsableProcessors.h"

#include <sched.h>

#include <algorithm>
#include <charconv>
#include <fstream>
#include <string>
#include <thread>

namespace {

constexpr const char* kCgroups = "/sys/fs/cgroup";

// The whole text must be a number: "max", an empty text or a trailing character gives none.
std::optional<long long> Number(std::string_view text) {
    long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string Word(const std::string& path) {
    std::string word;
    std::ifstream(path) >> word;
    return word;
}

// The limit of the control group at `path` in the hierarchy at `root`, or of
// any group above it, whichever allows least; `version2` says which files
// hold it.
std::optional<std::size_t> LimitAbove(const std::string& root, std::string path, bool version2) {
    std::optional<std::size_t> least;
    for (;;) {
        const std::string folder = root + (path == "/" ? "" : path);
        std::string limit;
        // Either version ends as "quota period"; with version 1's files absent the text is a lone
        // space, which gives no limit.
        if (version2) {
            std::ifstream file(folder + "/cpu.max");
            std::getline(file, limit);
        } else {
            (limit = Word(folder + "/cpu.cfs_quota_us")) += ' ';
            limit += Word(folder + "/cpu.cfs_period_us");
        }
        // A group's limit binds the groups below it as well, so a tight parent counts even where
        // the child has none.
        if (const std::optional<std::size_t> here = ProcessorsOfLimit(limit))
            least = std::min(least.value_or(*here), *here);
        if (path.size() <= 1) return least;
        // Drops the last part but keeps the leading slash: "/a/b" becomes "/a", then "/", which is
        // read as the root itself before the loop ends.
        path.erase(std::max<std::size_t>(path.rfind('/'), 1));
    }
}

// The CPU limit of the program's control groups, version 2's and version 1's
// "cpu" controller's, as /proc/self/cgroup names them.
std::optional<std::size_t> CgroupLimit() {
    std::optional<std::size_t> least;
    std::ifstream groups("/proc/self/cgroup");
    for (std::string line; std::getline(groups, line);) {
        // A line reads like "4:cpu,cpuacct:/a"; only its first two colons divide it, as the path
        // may hold more.
        const std::size_t first = line.find(':');
        const std::size_t second = first == std::string::npos ? first : line.find(':', first + 1);
        if (second == std::string::npos) continue;
        // Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + temporary at -O3.
        std::string controllers = ",";
        (controllers += line.substr(first + 1, second - first - 1)) += ',';
        const std::string path = line.substr(second + 1);
        std::optional<std::size_t> limit;
        // Version 2's line, "0::/a", has an empty list and so gives ",,". The added commas also
        // keep "cpuset" from passing for "cpu".
        if (controllers == ",,") {
            limit = LimitAbove(kCgroups, path, true);
        } else if (controllers.find(",cpu,") != std::string::npos) {
            limit = LimitAbove(std::string(kCgroups) + "/cpu", path, false);
        }
        if (limit) least = std::min(least.value_or(*limit), *limit);
    }
    return least;
}

}  // namespace

std::optional<std::size_t> ProcessorsOfLimit(std::string_view limit) {
    const std::size_t space = limit.find(' ');
    if (space == std::string_view::npos) return std::nullopt;
    const std::optional<long long> quota = Number(limit.substr(0, space));
    const std::optional<long long> period = Number(limit.substr(space + 1));
    if (!quota || !period || *quota <= 0 || *period <= 0) return std::nullopt;
    // Rounds up: 150000 over 100000 is 249999 / 100000, so 2, and 50000 gives 1.
    return static_cast<std::size_t>(std::max(1LL, (*quota + *period - 1) / *period));
}

std::size_t UsableProcessors() {
    std::size_t usable = std::max(1U, std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    // The call fails where the kernel's set is larger than cpu_set_t; the hardware count then
    // stands.
    if (sched_getaffinity(0, sizeof set, &set) == 0) usable = static_cast<std::size_t>(std::max(1, CPU_COUNT(&set)));
    if (const std::optional<std::size_t> limit = CgroupLimit()) usable = std::min(usable, *limit);
    return usable;
}
