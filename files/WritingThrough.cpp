/*
 * Writes a block of bytes to its end while SignalsHeld keeps the stop signals blocked and SIGPIPE
 * ignored. SendAll asks for a stop only while the descriptor is full, and tells through Sent how
 * far it got and what ended it.
 */
#include "files/WritingThrough.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

#include "files/StopSignalsHeld.h"

namespace {

// A stop that comes while a reader drains a full pipe lets the writing finish;
// only a reader that then takes nothing for this long is given up on.
constexpr long kStalledAfterStopMs = 1000;

}  // namespace

SignalsHeld::SignalsHeld() : stops_(StopSignalsHeeded()) {
    sigprocmask(SIG_BLOCK, &stops_, &blocked_);
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &pipe_);
}

// The mask goes back last, so a stop still pending is delivered with SIGPIPE's action already
// restored.
SignalsHeld::~SignalsHeld() {
    sigaction(SIGPIPE, &pipe_, nullptr);
    sigprocmask(SIG_SETMASK, &blocked_, nullptr);
}

bool SignalsHeld::StopWithin(long milliseconds) {
    const timespec wait{milliseconds / 1000, (milliseconds % 1000) * 1000000};
    int got = -1;
    do {
        // Taking a signal here uses it up, so no handler runs for it and `taken_` is its only
        // trace.
        got = sigtimedwait(&stops_, nullptr, &wait);
    } while (got < 0 && errno == EINTR);
    if (got > 0) taken_ = got;
    return got > 0;
}

Sent SendAll(int fd, std::string_view data, SignalsHeld& signals) {
    Sent sent;
    bool stopAsked = false;
    while (sent.bytes < data.size()) {
        const ssize_t wrote = write(fd, data.data() + sent.bytes, data.size() - sent.bytes);
        if (wrote >= 0) {
            sent.bytes += static_cast<std::size_t>(wrote);
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{fd, POLLOUT, 0};
            // Starts from 0 at each new wait, while `stopAsked` lasts: in steps of 50 ms, the 20th
            // one without room since the stop gives up.
            long stalledMs = 0;
            while (poll(&ready, 1, static_cast<int>(kWaitStepMs)) == 0) {
                stopAsked = signals.StopWithin(0) || stopAsked;
                if (stopAsked && (stalledMs += kWaitStepMs) >= kStalledAfterStopMs) {
                    sent.stopped = true;
                    return sent;
                }
            }
        } else if (errno != EINTR) {
            sent.error = errno;
            return sent;
        }
    }
    return sent;
}
