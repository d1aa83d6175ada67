#include "window/Pacer.h"

#include <utility>

namespace {

// Behind by more than this (the game stalled, or the computer did, or the page
// sat in a hidden tab), the game carries on from now rather than racing to
// catch up.
constexpr auto kMostLag = std::chrono::milliseconds(100);

}  // namespace

Pacer::Pacer(Clock clock, Sleep sleep, double speed, Time shortestSleep)
    : clock_(std::move(clock)), sleep_(std::move(sleep)), speed_(speed), shortestSleep_(shortestSleep) {}

void Pacer::Pause(double iterations) {
    const Time now = clock_();
    if (!deadline_ || now - *deadline_ > kMostLag) deadline_ = now;
    *deadline_ += std::chrono::duration_cast<Time>(std::chrono::duration<double, std::micro>(iterations / speed_));
    for (Time owed = *deadline_ - now; owed > Time::zero() && owed >= shortestSleep_; owed = *deadline_ - clock_()) {
        sleep_(*deadline_);
    }
}

void Pacer::Hold(const std::function<bool()>& keyCame) {
    const Time until = clock_() + std::chrono::duration_cast<Time>(kTextScreenHold / speed_);
    while (clock_() < until && !keyCame()) sleep_(until);
    // Time spent showing the screen is not the game running late.
    Restart();
}
