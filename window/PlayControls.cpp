#include "window/PlayControls.h"

#include "window/WindowTitle.h"

namespace {

constexpr double kSlower = 0.5;
constexpr double kFaster = 2;

}  // namespace

void PlayControls::Take(const std::vector<RunnerKey>& keys, Pacer::Time now,
                        const std::function<void()>& startingAgain) {
    std::vector<RunnerKey> moves;
    for (RunnerKey key : keys) {
        switch (key) {
            case RunnerKey::Pause: pacer_.SetPaused(!pacer_.Paused()); break;
            case RunnerKey::Step: pacer_.Step(); break;
            case RunnerKey::Slower: AskSpeed(pacer_.Speed() * kSlower, now); break;
            case RunnerKey::Faster: AskSpeed(pacer_.Speed() * kFaster, now); break;
            case RunnerKey::TakeBack:
            case RunnerKey::Redo: moves.push_back(key); break;
        }
    }
    if (moves.empty() || !callbacks_.move) return;
    startingAgain();
    callbacks_.move(moves);
}

void PlayControls::AskSpeed(double asked, Pacer::Time now) {
    if (!callbacks_.speed) return;
    pacer_.SetSpeed(callbacks_.speed(asked));
    speedShownUntil_ = now + kSpeedShownFor;
}

std::string PlayControls::Title(Pacer::Time now) const {
    const bool speedShown = speedShownUntil_ && now < *speedShownUntil_;
    return WindowTitle({pacer_.Paused(), speedShown ? std::optional(pacer_.Speed()) : std::nullopt});
}

std::string PlayControls::LastingTitle() const { return WindowTitle({pacer_.Paused(), std::nullopt}); }
