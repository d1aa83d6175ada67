#include "window/Pacer.h"

#include <utility>

namespace {

// Behind by more than this (the game stalled, or the computer did, or the page
// sat in a hidden tab), the game carries on from now rather than racing to
// catch up.
constexpr auto kMostLag = std::chrono::milliseconds(100);
// Paused, the pacer looks again at least this often.
constexpr auto kPausedLook = std::chrono::milliseconds(100);

}  // namespace

Pacer::Pacer(Clock clock, Sleep sleep, double speed, Time shortestSleep)
    : clock_(std::move(clock)), sleep_(std::move(sleep)), speed_(speed), shortestSleep_(shortestSleep) {}

Pacer::Time Pacer::AtSpeed(std::chrono::duration<double, std::micro> atSpeed1) const {
    return std::chrono::duration_cast<Time>(atSpeed1 / speed_);
}

void Pacer::Pause(double iterations) {
    const Time now = GameNow();
    if (!deadline_ || now - *deadline_ > kMostLag) deadline_ = now;
    *deadline_ += AtSpeed(std::chrono::duration<double, std::micro>(iterations));
    AwaitDeadline(shortestSleep_, [] { return false; });
}

void Pacer::Hold(const std::function<bool()>& keyCame) {
    deadline_ = GameNow() + AtSpeed(kTextScreenHold);
    AwaitDeadline(Time::zero(), keyCame);
    // Time spent showing the screen is not the game running late.
    Restart();
}

void Pacer::AwaitDeadline(Time shortest, const std::function<bool()>& keyCame) {
    while (deadline_) {
        if (stepping_) {
            Restart();
            return;
        }
        const Time now = clock_();
        if (Paused()) {
            sleep_(now + kPausedLook);
            continue;
        }
        const Time owed = *deadline_ - now;
        if (owed <= Time::zero() || owed < shortest || keyCame()) return;
        sleep_(*deadline_);
    }
}

void Pacer::AwaitKeyRead() {
    atKeyRead_ = true;
    // The sleep looks at the window, which may end the wait (Restart).
    // cppcheck-suppress knownConditionTrueFalse
    while (atKeyRead_ && Paused() && !stepping_) sleep_(clock_() + kPausedLook);
    // A step here is the drawing up to the next Delay, which then stops again.
    stepping_ = false;
    atKeyRead_ = false;
}

void Pacer::SetPaused(bool paused) {
    if (paused == Paused()) return;
    if (paused) {
        pausedAt_ = clock_();
    } else {
        if (deadline_) *deadline_ += clock_() - *pausedAt_;
        pausedAt_.reset();
    }
    stepping_ = false;
}

void Pacer::SetSpeed(double speed) {
    if (deadline_) {
        const Time now = GameNow();
        *deadline_ = now + std::chrono::duration_cast<Time>((*deadline_ - now) * (speed_ / speed));
    }
    speed_ = speed;
}
