#pragma once
// --verify: each run or picture read when its turn comes and replayed
// headless, as many at once as the processors the program may use, and held
// to its checks: their hashes and the variables they give. One line for each
// file on standard output, in the order given:
//
//   win.keys: verified: 1,204 keys, 14 checks
//   edited.keys: differs after key 200 (line 14): heroX 315 ≠ 320
//   old.keys: no checks to verify (35 keys)
//
// A file that cannot be read as a run is one line on standard error instead,
// in its turn, and the others are verified all the same.
#include <string>
#include <vector>

#include "runner/Run.h"

// The exit status: 0 when every run holds, 1 when any differs or has no checks,
// 2 when a file is bad input or a stop signal ended the verifying early (the
// verdicts of the files done are printed, then one line saying so).
int VerifyRuns(const std::vector<std::string>& files, const Game& game);
