#pragma once
// The stop signals (a hang-up, Ctrl+C's SIGINT and SIGTERM), held back while a
// file is made or written, so that none can leave a temporary file behind.
// What they do otherwise is for the program to say.
#include <array>
#include <csignal>

struct StopSignal {
    int number;
    const char* name;
};

inline constexpr std::array<StopSignal, 3> kStopSignals{{{SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}, {SIGTERM, "SIGTERM"}}};

// The three signals, for a step that holds them back (sigprocmask).
sigset_t StopSignalSet();

// Those of them that the program was not started with ignored (as nohup
// ignores the hang-up), for a wait that takes one (sigtimedwait): one held back
// is kept for the wait to take even when it is ignored.
sigset_t StopSignalsHeeded();

// Holds the stop signals back while it lives; one that comes meanwhile is
// handled when it ends.
class StopSignalsHeld {
public:
    StopSignalsHeld();
    ~StopSignalsHeld();
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t before_{};
};
