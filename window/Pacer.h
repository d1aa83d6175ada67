#pragma once
// The game's time in real time, the same in the window and in the page: each
// Delay is slept against a running deadline, divided by the speed, and a
// replay's text screens are held up a while so that they can be read. The clock
// and the sleep are handed in, so the pacing can be run on a fake clock.
#include <chrono>
#include <functional>
#include <optional>

class Pacer {
public:
    // The time from any fixed start.
    using Time = std::chrono::nanoseconds;
    using Clock = std::function<Time()>;
    // Sleeps until `wake` or less: a key, or the next frame to show, may end it
    // sooner. The pacer reads the clock afterwards and sleeps again while it is
    // still early.
    using Sleep = std::function<void(Time wake)>;
    // How long a text screen stays up at speed 1 before its typed-ahead key takes
    // it away; a film of a run holds its text screens as long.
    static constexpr std::chrono::duration<double, std::milli> kTextScreenHold{1500};

    // A pause that leaves less than `shortestSleep` owed is not slept: what is
    // owed is slept with the next pauses.
    Pacer(Clock clock, Sleep sleep, double speed, Time shortestSleep = Time::zero());

    // One Delay: `iterations` counted iterations, 1 µs each at speed 1.
    void Pause(double iterations);
    // A text screen held up: kTextScreenHold at speed 1, and no longer once `keyCame`
    // says a key has come from the keyboard.
    void Hold(const std::function<bool()>& keyCame);
    // After a wait for the player: that time was not the game running late, so
    // the next pause counts from when it comes.
    void Restart() { deadline_.reset(); }

private:
    const Clock clock_;
    const Sleep sleep_;
    const double speed_;
    const Time shortestSleep_;
    // Where the paced game should be in time. A running sum, so the sleeps'
    // granularity never adds up over many short pauses.
    std::optional<Time> deadline_;
};
