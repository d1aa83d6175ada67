#pragma once
// Every game played in a window, kept with its checks in
// $XDG_STATE_HOME/zoklad/runs as zoklad-YYYYMMDD-HHMMSS.keys; the newest
// kKeptRuns stay, the older ones go.
#include <cstddef>
#include <string>
#include <vector>

#include "messages/Result.h"

inline constexpr std::size_t kKeptRuns = 50;

// Saves the run and removes the older ones; gives its path, or one line saying
// why it cannot be saved.
Result<std::string> KeepRun(const std::string& run);

// Of a folder's file names, the runs to remove so that the newest `keep` stay.
// Only names that KeepRun gives count; the others are never touched.
std::vector<std::string> RunsToRemove(const std::vector<std::string>& names, std::size_t keep);
