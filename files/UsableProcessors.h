#pragma once
// How many processors the program may keep busy at once: those it may run on
// (its affinity, as taskset or a container's cpuset leaves it), fewer where a
// control group's CPU limit gives it less time than that (a container's
// --cpus), at least one.
#include <cstddef>
#include <optional>
#include <string_view>

std::size_t UsableProcessors();

// The processors' worth of time a control group's limit gives, rounded up:
// from its cpu.max, "150000 100000" (two), or cgroup v1's quota and period in
// the same form; none for no limit ("max 100000", "-1 100000") or one that
// does not read.
std::optional<std::size_t> ProcessorsOfLimit(std::string_view limit);
