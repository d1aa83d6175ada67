/*
 * Sorts a batch of the runner's keys. Pause, step and speed act on the pacer as they are met,
 * while take backs and redos are gathered and put to the runner in one call after the batch. Only
 * when that call moves the game is the backend's state dropped and the pacer started afresh.
 */
#include "window/PlayControls.h"

namespace {

constexpr double kSlower = 0.5;
constexpr double kFaster = 2;
// A new speed is in the title this long.
constexpr std::chrono::seconds kSpeedShownFor(2);

}  // namespace

bool PlayControls::Take(const std::vector<RunnerKey>& keys, Pacer::Time now, const std::function<void()>& leaving) {
    std::vector<RunnerKey> moves;
    for (RunnerKey key : keys) {
        switch (key) {
            case RunnerKey::Pause: SetPaused(!pacer_.Paused(), now); break;
            case RunnerKey::Step:
                pacer_.Step();
                // The pacer ignores a step while the game runs, so none is announced then.
                if (notices_ && pacer_.Paused()) notices_->Stepped(now);
                break;
            case RunnerKey::Slower: AskSpeed(pacer_.Speed() * kSlower, now); break;
            case RunnerKey::Faster: AskSpeed(pacer_.Speed() * kFaster, now); break;
            case RunnerKey::NormalSpeed: AskSpeed(1, now); break;
            case RunnerKey::TakeBack:
            case RunnerKey::Redo: moves.push_back(key); break;
        }
    }
    if (moves.empty() || !callbacks_.move || !callbacks_.move(moves)) return false;
    if (notices_) notices_->Moved(moves.back(), now);
    leaving();
    pacer_.Restart();
    return true;
}

void PlayControls::AskSpeed(double asked, Pacer::Time now) {
    if (!callbacks_.speed) return;
    // The callback's answer is what counts, not the speed asked for; the title and the notice read
    // it back from the pacer.
    pacer_.SetSpeed(callbacks_.speed(asked));
    title_.SetNotice(SpeedText(pacer_.Speed()), now, kSpeedShownFor);
    if (notices_) notices_->Speed(pacer_.Speed(), now);
}

void PlayControls::SetPaused(bool paused, Pacer::Time now) {
    pacer_.SetPaused(paused);
    title_.SetState(paused ? "paused (Pause goes on, Ctrl+. steps)" : "");
    if (notices_) notices_->Paused(paused, now);
}
