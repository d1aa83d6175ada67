#include "runs/RunSession.h"

#include <utility>

RunSession::RunSession(const SessionGame& game, bool recording, SessionHooks hooks)
    : game_(game),
      recording_(recording),
      hooks_(std::move(hooks)),
      recorder_(game.state),
      watch_({}, 0, game.state, {}),
      splits_(game.state) {}

RunOutcome RunSession::Play(Backend& live, TypedAhead typedAhead) {
    const bool watching = !typedAhead.checks.empty();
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
        ObserveKeyReads([this, watching](bool textScreen) {
            splits_.AtKeyRead(textScreen);
            if (recording_) recorder_.AtKeyRead(textScreen);
            if (watching) watch_.AtKeyRead();
            if (hooks_.keyRead) hooks_.keyRead();
        });
    };
    // A replay of the keys that stand is over in moments; a stop signal is
    // seen once it is, and the run then holds every key that stands.
    HeadlessBackend replay;
    RunOutcome outcome =
        PlayTakingBack(game_.play, game_.reset, replay, live, line_, std::move(typedAhead.keys), started);
    ObserveKeyReads(nullptr);
    playing_ = false;
    ended_ = outcome.ended;
    if (outcome.fault.empty()) {
        watch_.AtEnd(outcome.ended);
        splits_.AtEnd(outcome.ended);
    }
    return outcome;
}

bool RunSession::Move(const std::vector<RunnerKey>& moves) { return playing_ && line_.Move(moves); }

std::string RunSession::Run() const { return WithAssistedLine(recorder_.Run(ended_), line_.TakenBack()); }
