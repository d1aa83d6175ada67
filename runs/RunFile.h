#pragma once
// Runs as files: what --record writes and the runs folder keeps. A run is a key
// script that every key-script reader plays as it is: its first line names the
// run format and the game, and comment lines carry checks of the game, each
// taken where the game was about to read the key after it (docs/runs.md has
// the format). A script without that first line is a plain one: its comments
// are only comments.
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "messages/Result.h"
#include "runs/GameCheck.h"
#include "runs/KeyScript.h"
#include "runs/RunChecks.h"
#include "screen/Keyboard.h"

struct RunScript {
    std::vector<Key> keys;
    RunChecks checks;  // by keysBefore, at most one for each
};

// The checks of a run, read from its comment lines as its key script is read,
// piece by piece or whole. A script whose first line does not name the run
// format has none; in one that does, a damaged check line is refused, and the
// script's reader fails on its line. A check line that gives more variables
// than a check may, or other ones than the run's first check, is a damaged one
// (runs/RunChecks.h): so what a run costs to hold stays within its size.
class RunReader {
public:
    RunReader() = default;
    RunReader(const RunReader&) = delete;
    RunReader& operator=(const RunReader&) = delete;

    // For the script's reader (runs/KeyScript.h); it refers to this one.
    CommentReader Comments();
    RunChecks TakeChecks() { return std::move(checks_); }

private:
    Status Comment(const ScriptComment& comment);
    Status Header(const ScriptComment& comment);

    bool isRun_ = false;
    RunChecks checks_;
};

// The same keys and checks give the same bytes: no time, no place.
std::string FormatRun(const std::vector<Key>& keys, const RunChecks& checks);

// A recorded run with comment `lines` that say how it was played (where it was
// taken over, the moves taken back), which follow the run's first line: a
// run's header stays where its readers look for it.
std::string WithHeaderLines(const std::string& run, const std::string& lines);

// A run, or a plain key script. `source` names it in messages, as for a key
// script; a bad key or a damaged check line fails with the line it is on.
Result<RunScript> ParseRun(std::string_view text, std::string_view source);
