#pragma once
// --verify: each run or picture read when its turn comes and replayed
// headless, as many at once as the processors the program may use, and held
// to its checks: their hashes, the variables and the progress they give. One
// line for each file on standard output, in the order given, a folder's files
// (those directly in it) in name order:
//
//   win.keys: verified: 1,204 keys, 14 checks, won in 0:41.37
//   edited.keys: differs after key 200 (line 14): heroX 315 ≠ 320
//   old.keys: no checks to verify (35 keys)
//   notes.txt: line 1: unknown key "hello"
//
// With `splits`, the splits of each run verified follow its line, one a line.
#include <string>
#include <vector>

#include "runner/Run.h"

// The exit status: 0 when every run holds, 1 when any does not (it differs,
// has no checks, or is no run: a file that cannot be read as one), 2 when a
// stop signal ended the verifying early (the verdicts of the files done are
// printed, then one line saying so).
int VerifyRuns(const std::vector<std::string>& files, bool splits, const Game& game);
