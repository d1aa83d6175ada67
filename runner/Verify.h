#pragma once
// --verify: each run or picture replayed headless, several at once on all the
// machine's cores, and held to its checks. One line for each file on standard
// output, in the order given:
//
//   win.keys: verified: 1,204 keys, 14 checks
//   edited.keys: differs after key 200 (line 14): heroX 315 ≠ 320
//   old.keys: no checks to verify (35 keys)
#include <string>
#include <vector>

#include "runner/Run.h"

// The exit status: 0 when every run holds, 1 when any differs or has no checks,
// 2 for bad input, which is one line on standard error before anything is
// replayed.
int VerifyRuns(const std::vector<std::string>& files, const Game& game);
