#pragma once
// Bytes written to a descriptor that may be a pipe or a device, while the stop
// signals are held back, so that a temporary file is never left half-written,
// and a reader that went away is a write error rather than the end of the
// program. Only a wait takes a stop signal: for a FIFO's reader, or on a full
// pipe, which it ends only once the reader stops taking anything.
#include <csignal>
#include <cstddef>
#include <string_view>

class SignalsHeld {
public:
    SignalsHeld();
    ~SignalsHeld();
    SignalsHeld(const SignalsHeld&) = delete;
    SignalsHeld& operator=(const SignalsHeld&) = delete;

    // Waits up to `milliseconds` for a stop signal; true when one came.
    bool StopWithin(long milliseconds);
    // The stop signal a wait took, if any (0 when none did): a write made
    // during the game passes it on to the run.
    int Taken() const { return taken_; }

private:
    const sigset_t stops_;
    sigset_t blocked_{};
    struct sigaction pipe_ {};
    int taken_ = 0;
};

// How often a wait looks for a stop signal.
inline constexpr long kWaitStepMs = 50;

struct Sent {
    std::size_t bytes = 0;
    int error = 0;
    bool stopped = false;  // by a signal, while the descriptor took no more
};

// Writes every byte; a descriptor left non-blocking (a pipe, a terminal) that is
// full is waited for, not given up on.
Sent SendAll(int fd, std::string_view data, SignalsHeld& signals);
