#include "runs/CheckWatch.h"

#include <utility>

#include "messages/Messages.h"
#include "runs/GameCheck.h"
#include "screen/Platform.h"

std::string WhereText(const RunDifference& difference) {
    if (difference.afterKeys == 0) return "before the first key";
    std::string where = "after key " + Counted(difference.afterKeys);
    if (difference.keyLine > 0) where += " (line " + std::to_string(difference.keyLine) + ")";
    return where;
}

CheckWatch::CheckWatch(RunChecks checks, std::size_t keys, StateFields (*state)(),
                       std::function<void(const RunDifference&)> told)
    : checks_(std::move(checks)), keys_(keys), state_(state), told_(std::move(told)) {}

void CheckWatch::AtKeyRead() {
    if (!difference_ && next_ < checks_.size() && checks_[next_].keysBefore == KeysRead().size()) Compare();
}

void CheckWatch::AtEnd(bool ended) {
    if (difference_) return;
    // A check the replay stopped before, taken after other keys than the run
    // gives it, tells why: a key deleted or added may end the game early.
    if (const RunCheck* missed = Unreached()) {
        const GameCheck recorded = checks_.Check(next_);
        if (recorded.progress && recorded.progress->keys != missed->keysBefore) {
            return Differ(
                {missed->keysBefore, missed->keyLine, KeyCountDifference(recorded.progress->keys, missed->keysBefore)});
        }
    }
    // A plain script may go on past the game's end; a recorded run never does.
    if (!ended || checks_.empty()) return;
    const std::size_t read = KeysRead().size();
    if (read < keys_) {
        Differ({read, 0, "the game ended there, " + Counted(keys_ - read) + " keys before the run did"});
    } else if (next_ < checks_.size() && checks_[next_].keysBefore == read) {
        Compare();
    }
}

void CheckWatch::Compare() {
    const RunCheck& recorded = checks_[next_];
    std::optional<std::string> difference = CheckDifference(checks_.Check(next_), CheckOfGameNow(state_()));
    if (!difference) {
        ++next_;
        return;
    }
    Differ({recorded.keysBefore, recorded.keyLine, std::move(*difference)});
}

void CheckWatch::Differ(RunDifference difference) {
    difference_ = std::move(difference);
    if (told_) told_(*difference_);
}
