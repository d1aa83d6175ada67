#include "runner/StopSignals.h"

#include <unistd.h>

#include <array>
#include <cstddef>
#include <string>

#include "messages/Messages.h"

namespace {

// As for bad input: the run ended before it began, and nothing was written.
constexpr int kExitStoppedEarly = 2;

volatile std::sig_atomic_t stopRequested = 0;

// What EndNow writes for each signal, made before it can be needed: a signal
// handler may not allocate.
std::array<std::string, kStopSignals.size()> earlyLines;

void EndNow(int signal) {
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        if (kStopSignals[i].number != signal) continue;
        const ssize_t wrote = write(STDERR_FILENO, earlyLines[i].data(), earlyLines[i].size());
        static_cast<void>(wrote);
    }
    _exit(kExitStoppedEarly);
}

void RequestStop(int) { stopRequested = 1; }

void PassOnAsTerminate(int) { raise(SIGTERM); }

void Handle(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

struct sigaction Current(int signal) {
    struct sigaction action {};
    sigaction(signal, nullptr, &action);
    return action;
}

// Only we and the window's library change these signals, and neither touches
// one that is ignored: ignored now is ignored from the start.
bool Ignored(int signal) { return Current(signal).sa_handler == SIG_IGN; }

void HandleAll(void (*handler)(int)) {
    for (const StopSignal& stop : kStopSignals) {
        if (!Ignored(stop.number)) Handle(stop.number, handler);
    }
}

}  // namespace

void EndOnStopSignals() {
    for (std::size_t i = 0; i < kStopSignals.size(); ++i) {
        earlyLines[i] = ReportLine(std::string("stopped by ") + kStopSignals[i].name +
                                   " before the game began; nothing was written");
    }
    HandleAll(EndNow);
}

void CatchStopSignals() { HandleAll(RequestStop); }

bool StopRequested() { return stopRequested != 0; }

StopSignalsLentToWindow::StopSignalsLentToWindow() {
    for (const int signal : {SIGINT, SIGTERM}) {
        if (!Ignored(signal)) Handle(signal, SIG_DFL);
    }
    if (!Ignored(SIGHUP)) Handle(SIGHUP, PassOnAsTerminate);
}

StopSignalsLentToWindow::~StopSignalsLentToWindow() {
    for (const int signal : {SIGINT, SIGTERM}) {
        if (Current(signal).sa_handler == SIG_DFL) Handle(signal, RequestStop);
    }
}
