#pragma once
// The game's time in real time, the same in the window and in the page: each
// Delay is slept against a running deadline, divided by the speed, and a
// replay's text screens are held up a while so that they can be read. The
// player may stop the game's clock, step it on by one Delay and change its
// speed. The clock and the sleep are handed in, so the pacing can be run on a
// fake clock.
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
    // still early. The backend may pause, step or change the speed from inside it.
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
    // Where the game is about to read a key, while paused: it waits there
    // until the pause ends, or a step lets it draw on to its next Delay, so
    // that a paused replay stands exactly at a key.
    void AwaitKeyRead();
    // After a wait for the player: that time was not the game running late, so
    // the next pause counts from when it comes, and a step asked for meanwhile
    // is forgotten. From inside a sleep it ends the Delay, hold or wait at a
    // key read under way.
    void Restart() {
        deadline_.reset();
        stepping_ = false;
        atKeyRead_ = false;
    }

    // Paused, the game's clock stands still at once, within a Delay or a hold,
    // and what was left of it is waited out after the pause, not caught up.
    void SetPaused(bool paused);
    bool Paused() const { return pausedAt_.has_value(); }
    // While paused: the Delay or hold that the game stands in ends now, and the
    // game stops again at its next Delay.
    void Step() { stepping_ = Paused(); }
    // From now on, this many times as fast; what is left of the Delay under way
    // too.
    void SetSpeed(double speed);
    double Speed() const { return speed_; }

private:
    // Sleeps until the deadline, the whole of it while paused; earlier when
    // less than `shortest` is owed, a step ends it, or `keyCame`.
    void AwaitDeadline(Time shortest, const std::function<bool()>& keyCame);
    Time AtSpeed(std::chrono::duration<double, std::micro> atSpeed1) const;
    // The clock as the game sees it: standing still while paused.
    Time GameNow() const { return pausedAt_ ? *pausedAt_ : clock_(); }

    const Clock clock_;
    const Sleep sleep_;
    double speed_;
    const Time shortestSleep_;
    // Where the paced game should be in time. A running sum, so the sleeps'
    // granularity never adds up over many short pauses. It is on the game's
    // clock: a pause moves it on by as long as the pause lasted.
    std::optional<Time> deadline_;
    std::optional<Time> pausedAt_;  // when the pause began, while paused
    bool stepping_ = false;
    bool atKeyRead_ = false;  // waiting in AwaitKeyRead
};
