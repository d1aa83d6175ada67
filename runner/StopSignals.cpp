#include "runner/StopSignals.h"

#include <csignal>
#include <initializer_list>

namespace {

volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) { stopRequested = 1; }

void Terminate(int) { std::raise(SIGTERM); }

void Catch(int signal, void (*handler)(int)) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    if (action.sa_handler == SIG_IGN) return;
    action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

}  // namespace

void CatchStopSignals() {
    for (int signal : {SIGHUP, SIGINT, SIGTERM}) Catch(signal, RequestStop);
}

void HangUpAsTerminate() { Catch(SIGHUP, Terminate); }

bool StopRequested() { return stopRequested != 0; }
