#include "runs/RunSession.h"

#include <algorithm>
#include <utility>

#include "runs/Watching.h"
#include "screen/Platform.h"

namespace {

// The checks taken within a run's first `keys` keys: a game that takes over
// the run there is held to those alone, as its own keys follow.
RunChecks ChecksWithin(const RunChecks& checks, std::size_t keys) {
    RunChecks within;
    for (std::size_t i = 0; i < checks.size() && checks[i].keysBefore <= keys; ++i) {
        // They give the same variables and progress as when they were read, which is all Add asks.
        const GameCheck check = checks.Check(i);
        static_cast<void>(within.Add(checks[i], check.fields, check.progress));
    }
    return within;
}

// The live backend of a run watched: it tells the watch where the live game
// stands, and stops the game once the watch is taken over or closed; a start
// owed elsewhere is the session's to give.
class Watched final : public Backend {
public:
    Watched(Backend& live, Watching& watching) : live_(live), watching_(watching) {}

    void PumpEvents(KeyBuffer& keys) override {
        watching_.AtKeyRead(KeysRead().size(), DelayTotal());
        live_.PumpEvents(keys);
        StopIfLeft();
    }
    void Pause(double iterations) override {
        live_.Pause(iterations);
        watching_.Paced(KeysRead().size(), DelayTotal());
        StopIfLeft();
    }
    void AwaitInput(KeyBuffer& keys) override {
        live_.AwaitInput(keys);
        StopIfLeft();
    }
    void LingerOnTextScreen() override {
        live_.LingerOnTextScreen();
        StopIfLeft();
    }
    void ShowNote(const std::string& note) override { live_.ShowNote(note); }

private:
    void StopIfLeft() const {
        if (watching_.TakenOverAt() || watching_.Closed()) throw RunStop{false};
    }

    Backend& live_;
    Watching& watching_;
};

}  // namespace

std::string TakenOverLine(const TakenOver& from) {
    return "# taken over: at key " + std::to_string(from.atKey) + " of the run that ends with check " +
           HashText(from.runEnd) + "\n";
}

RunSession::RunSession(const SessionGame& game, bool recording, SessionHooks hooks)
    : game_(game),
      recording_(recording),
      hooks_(std::move(hooks)),
      recorder_(game.state),
      watch_({}, 0, game.state, {}),
      splits_(game.state) {}

RunOutcome RunSession::Play(Backend& live, TypedAhead typedAhead, std::size_t unseen) {
    takenOver_.reset();
    const std::size_t kept = std::min(unseen, typedAhead.keys.size());
    return Start(live, std::move(typedAhead), kept, [this] { return line_.TakeStartOwed(); });
}

RunOutcome RunSession::TakeOver(Backend& live, TypedAhead run, TakenOver from) {
    const std::size_t kept = std::min(from.atKey, run.keys.size());
    run.keys.erase(run.keys.begin() + static_cast<std::ptrdiff_t>(kept), run.keys.end());
    run.checks = ChecksWithin(run.checks, kept);
    run.checkedKeys = std::min(run.checkedKeys, kept);
    takenOver_ = from;
    return Start(live, std::move(run), kept, [this] { return line_.TakeStartOwed(); });
}

RunOutcome RunSession::Watch(Backend& live, const TypedAhead& run, Watching& watching) {
    takenOver_.reset();
    watched_ = true;
    Watched watched(live, watching);
    const StartsOwed sought = [&]() -> std::optional<OwedStart> {
        if (const std::optional<std::size_t> at = watching.TakeStartOwed()) return OwedStart{run.keys, *at};
        return std::nullopt;
    };
    std::size_t at = watching.Moment();
    RunOutcome outcome;
    for (;;) {
        outcome = Start(watched, run, at, sought);
        if (!outcome.fault.empty()) break;
        if (outcome.ended) {
            watching.Ended();
        } else if (!watching.Leaves()) {
            break;  // stopped by `live`: the window closed
        }
        try {
            KeyBuffer unread;  // a watch's keys are the player's asks, never the game's
            while (!watching.Leaves()) live.AwaitInput(unread);
        } catch (const RunStop&) {
            break;
        }
        if (watching.TakenOverAt() || watching.Closed()) break;
        at = watching.TakeStartOwed().value_or(at);
    }
    watched_ = false;
    return outcome;
}

RunOutcome RunSession::Start(Backend& live, TypedAhead typedAhead, std::size_t unseen, const StartsOwed& owed) {
    const bool held = !typedAhead.checks.empty();
    watch_ = CheckWatch(std::move(typedAhead.checks), typedAhead.checkedKeys, game_.state,
                        [this, &live](const RunDifference& difference) {
                            if (hooks_.apart) hooks_.apart(difference, playing_);
                            if (playing_) live.ShowNote("no longer as recorded " + WhereText(difference));
                        });
    line_ = MoveLine();
    ended_ = false;
    playing_ = true;
    // Each start, a replay after a take back too, is a run of its own.
    const auto started = [&] {
        recorder_ = RunRecorder(game_.state);
        splits_ = SplitWatch(game_.state);
        ObserveKeyReads([this, held](bool textScreen) {
            splits_.AtKeyRead(textScreen);
            if (recording_) recorder_.AtKeyRead(textScreen);
            if (held) watch_.AtKeyRead();
            if (hooks_.keyRead) hooks_.keyRead();
        });
    };
    // A replay of the keys that stand is over in moments; a stop signal is
    // seen once it is, and the run then holds every key that stands.
    HeadlessBackend replay;
    RunOutcome outcome =
        PlayTakingBack(game_.play, game_.reset, replay, live, owed, std::move(typedAhead.keys), unseen, started);
    ObserveKeyReads(nullptr);
    playing_ = false;
    ended_ = outcome.ended;
    if (outcome.fault.empty()) {
        watch_.AtEnd(outcome.ended);
        splits_.AtEnd(outcome.ended);
    }
    return outcome;
}

bool RunSession::Move(const std::vector<RunnerKey>& moves) { return playing_ && !watched_ && line_.Move(moves); }

std::string RunSession::Run() const {
    const std::string lines = (takenOver_ ? TakenOverLine(*takenOver_) : "") + AssistedLine(line_.TakenBack());
    return WithHeaderLines(recorder_.Run(ended_), lines);
}
