/*
 * Builds signal sets from kStopSignals, and blocks those signals for as long as a StopSignalsHeld
 * lives.
 */
#include "files/StopSignalsHeld.h"

sigset_t StopSignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const StopSignal& stop : kStopSignals) sigaddset(&set, stop.number);
    return set;
}

sigset_t StopSignalsHeeded() {
    sigset_t set;
    sigemptyset(&set);
    for (const StopSignal& stop : kStopSignals) {
        struct sigaction now {};
        if (sigaction(stop.number, nullptr, &now) == 0 && now.sa_handler != SIG_IGN) sigaddset(&set, stop.number);
    }
    return set;
}

StopSignalsHeld::StopSignalsHeld() {
    const sigset_t stops = StopSignalSet();
    sigprocmask(SIG_BLOCK, &stops, &before_);
}

// Puts back the mask it found instead of unblocking, so one holder inside another leaves the stops
// held.
StopSignalsHeld::~StopSignalsHeld() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
