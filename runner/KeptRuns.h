#pragma once
// Every game played in a window, kept with its checks in
// $XDG_STATE_HOME/zoklad/runs as zoklad-YYYYMMDD-HHMMSS.keys; the newest
// kKeptRuns stay, the older ones go.
#include <cstddef>
#include <string>
#include <vector>

#include "files/StampedFiles.h"
#include "messages/Result.h"
#include "window/Menu.h"

inline constexpr std::size_t kKeptRuns = 50;

// Saves the run and removes the older ones; gives its path, or one line saying
// why it cannot be saved.
Result<std::string> KeepRun(const std::string& run);

// Of a folder's runs, those to remove so that `keep` stay, `kept` (the one just
// saved) among them whatever its time. The others go oldest first, by when they
// were last written, then by their names' time: a name's time may lie, with the
// clock or the time zone moved back, or a run copied from another machine.
std::vector<std::string> RunsToRemove(std::vector<StampedFile> runs, const std::string& kept, std::size_t keep);

// The runs kept, newest first by their names' time, as the menu lists them:
// their dates, and their keys and outcomes as their kept lines say
// (runs/KeptRunLine.h). What cannot be listed is left out.
std::vector<KeptRunItem> KeptRunsNewestFirst();
