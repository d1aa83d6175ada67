#include "window/PlayControls.h"

#include <cstdio>

namespace {

constexpr double kSlower = 0.5;
constexpr double kFaster = 2;
// A new speed is in the title this long.
constexpr std::chrono::seconds kSpeedShownFor(2);

// As a decimal without trailing zeros: 2, 0.5, 0.015625.
std::string Decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

bool PlayControls::Take(const std::vector<RunnerKey>& keys, Pacer::Time now, const std::function<void()>& leaving) {
    std::vector<RunnerKey> moves;
    for (RunnerKey key : keys) {
        switch (key) {
            case RunnerKey::Pause: SetPaused(!pacer_.Paused()); break;
            case RunnerKey::Step: pacer_.Step(); break;
            case RunnerKey::Slower: AskSpeed(pacer_.Speed() * kSlower, now); break;
            case RunnerKey::Faster: AskSpeed(pacer_.Speed() * kFaster, now); break;
            case RunnerKey::NormalSpeed: AskSpeed(1, now); break;
            case RunnerKey::TakeBack:
            case RunnerKey::Redo: moves.push_back(key); break;
        }
    }
    if (moves.empty() || !callbacks_.move || !callbacks_.move(moves)) return false;
    leaving();
    pacer_.Restart();
    return true;
}

void PlayControls::AskSpeed(double asked, Pacer::Time now) {
    if (!callbacks_.speed) return;
    pacer_.SetSpeed(callbacks_.speed(asked));
    title_.SetNotice("speed " + Decimal(pacer_.Speed()) + "x", now, kSpeedShownFor);
}

void PlayControls::SetPaused(bool paused) {
    pacer_.SetPaused(paused);
    title_.SetState(paused ? "paused (Pause goes on, Ctrl+. steps)" : "");
}
