#include "runs/TakeBack.h"

#include <cstddef>
#include <utility>

namespace {

// Thrown between two of the game's steps to start it again as it owes.
struct StartAgain {
    OwedStart start;
};

// The replay's backend until the game has read the keys that stand and wants
// the next, then the live one. The last standing key's own pauses are the
// replay's too: only a look for the next key hands over. A start owed after
// the live one had its say (a move along the line that it reported) starts the
// game again as it hands back.
class Resumed final : public Backend {
public:
    Resumed(Backend& replay, Backend& live, std::size_t standing, const StartsOwed& owed)
        : replay_(replay), live_(live), owed_(owed), standing_(standing), replaying_(standing > 0) {}

    void PumpEvents(KeyBuffer& keys) override {
        Now(true).PumpEvents(keys);
        StartIfOwed();
    }
    void Pause(double iterations) override {
        Now(false).Pause(iterations);
        StartIfOwed();
    }
    void AwaitInput(KeyBuffer& keys) override {
        Now(true).AwaitInput(keys);
        StartIfOwed();
    }
    void LingerOnTextScreen() override {
        Now(false).LingerOnTextScreen();
        StartIfOwed();
    }

private:
    Backend& Now(bool wantsKey) {
        if (replaying_ && wantsKey && KeysRead().size() >= standing_) replaying_ = false;
        return replaying_ ? replay_ : live_;
    }
    void StartIfOwed() const {
        if (std::optional<OwedStart> start = owed_()) throw StartAgain{std::move(*start)};
    }

    Backend& replay_;
    Backend& live_;
    const StartsOwed& owed_;
    const std::size_t standing_;
    bool replaying_;
};

}  // namespace

// The keys read may have left the line: the player went on with keys of his
// own, and the keys taken back that came after are lost.
void MoveLine::Follow(const std::vector<Key>& read) {
    std::size_t same = standing_;
    while (same < read.size() && same < line_.size() && read[same] == line_[same]) ++same;
    if (same < read.size()) {
        const auto from = static_cast<std::ptrdiff_t>(same);
        line_.erase(line_.begin() + from, line_.end());
        line_.insert(line_.end(), read.begin() + from, read.end());
    }
    standing_ = read.size();
}

bool MoveLine::TakeBack(const std::vector<Key>& read) {
    Follow(read);
    if (standing_ == 0) return false;
    --standing_;
    ++takenBack_;
    return true;
}

bool MoveLine::Redo(const std::vector<Key>& read) {
    Follow(read);
    if (standing_ == line_.size()) return false;
    ++standing_;
    return true;
}

bool MoveLine::Move(const std::vector<RunnerKey>& moves) {
    std::vector<Key> read = KeysRead();
    bool moved = false;
    for (RunnerKey key : moves) {
        if (key == RunnerKey::TakeBack ? TakeBack(read) : Redo(read)) moved = true;
        read = Standing();
    }
    startOwed_ = startOwed_ || moved;
    return moved;
}

std::optional<OwedStart> MoveLine::TakeStartOwed() {
    if (!startOwed_) return std::nullopt;
    startOwed_ = false;
    std::vector<Key> standing = Standing();
    const std::size_t unseen = standing.size();
    return OwedStart{std::move(standing), unseen};
}

std::string AssistedLine(int takenBack) {
    if (takenBack == 0) return {};
    return "# assisted: " + std::to_string(takenBack) + (takenBack == 1 ? " move" : " moves") + " taken back\n";
}

RunOutcome PlayTakingBack(void (*play)(), void (*resetGame)(), Backend& replay, Backend& live, const StartsOwed& owed,
                          std::vector<Key> typedAhead, std::size_t unseen, const std::function<void()>& started) {
    for (;;) {
        ResetPlatform();
        resetGame();
        if (started) started();
        Resumed backend(replay, live, unseen, owed);
        UseBackend(&backend);
        TypeAhead(std::move(typedAhead));
        try {
            RunOutcome outcome = PlayUntilStopped(play);
            UseBackend(nullptr);
            return outcome;
        } catch (StartAgain& again) {
            typedAhead = std::move(again.start.keys);
            unseen = again.start.unseen;
        }
    }
}
