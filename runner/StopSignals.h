#pragma once
// The stop signals: a hang-up, Ctrl+C (SIGINT) and SIGTERM. Until the run has
// read its options and key files, they end the program at once with one line
// and nothing written. From then on they end the game where it stands, as
// closing the window does, and the run writes what it was asked to record and
// ends with status 0. A signal the program was started with ignored (as nohup
// ignores the hang-up) stays ignored throughout.
#include "files/StopSignalsHeld.h"

// The first thing the program does: a stop signal ends it at once with one line
// and status 2, as bad input does.
void EndOnStopSignals();

// Once the options and key files are read: from now on a stop signal only asks
// the run to stop, which StopRequested then tells.
void CatchStopSignals();

bool StopRequested();

// Around the opening of a window, whose library turns SIGINT and SIGTERM into a
// quit of its own: SDL takes the two where it finds them not handled, and
// while the window is open a hang-up is passed on to it as SIGTERM. The signals
// are held back meanwhile, so none can find the program unprotected; what the
// library did not take (it failed to open, or leaves signals alone) is caught
// again at the end.
class StopSignalsLentToWindow {
public:
    StopSignalsLentToWindow();
    ~StopSignalsLentToWindow();
    StopSignalsLentToWindow(const StopSignalsLentToWindow&) = delete;
    StopSignalsLentToWindow& operator=(const StopSignalsLentToWindow&) = delete;

private:
    StopSignalsHeld held_;
};

// Around the closing of the window: its library gives the signals back to
// their default (which would end the program during the final write), so they
// are held back and caught again before anything else is done.
class StopSignalsBackFromWindow {
public:
    StopSignalsBackFromWindow() = default;
    ~StopSignalsBackFromWindow() { CatchStopSignals(); }
    StopSignalsBackFromWindow(const StopSignalsBackFromWindow&) = delete;
    StopSignalsBackFromWindow& operator=(const StopSignalsBackFromWindow&) = delete;

private:
    StopSignalsHeld held_;
};
