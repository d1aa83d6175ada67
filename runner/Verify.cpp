#include "runner/Verify.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <map>
#include <string>
#include <thread>
#include <utility>

#include "files/UniqueFd.h"
#include "messages/Messages.h"
#include "runner/Headless.h"
#include "runner/RunFiles.h"
#include "runs/CheckWatch.h"
#include "screen/Platform.h"

namespace {

constexpr int kHolds = 0;
constexpr int kDiffers = 1;
constexpr int kBadInput = 2;

struct Verdict {
    int status;
    std::string line;
};

// One run replayed until it stops or first goes apart from its checks.
Verdict Replay(const RunScript& run, const Game& game) {
    ResetPlatform();
    Headless headless;
    UseBackend(&headless);
    TypeAhead(run.keys);
    CheckWatch watch(run.checks, run.keys.size(), game.state, [&headless](const RunDifference&) { headless.Stop(); });
    ObserveKeyReads([&watch](bool) { watch.AtKeyRead(); });
    const RunOutcome outcome = PlayUntilStopped(game.play);
    UseBackend(nullptr);
    if (!outcome.fault.empty()) return {kDiffers, "the replay stopped: " + outcome.fault};
    watch.AtEnd(outcome.ended);
    if (const auto& difference = watch.Difference()) {
        return {kDiffers, "differs " + WhereText(*difference) + ": " + difference->what};
    }
    if (watch.Held() < run.checks.size()) {
        const RunCheck& missed = run.checks[watch.Held()];
        return {kDiffers, "differs " + WhereText({missed.keysBefore, missed.keyLine, {}}) +
                              ": the replay stopped before its check"};
    }
    return {kHolds, "verified: " + Counted(run.keys.size()) + " keys, " + Counted(run.checks.size()) + " checks"};
}

// A child of its own for each replay, since the game keeps its state in one
// place for the whole program.
class Replays {
public:
    explicit Replays(const Game& game) : game_(game) {}

    void Start(std::size_t index, const RunScript& run) {
        int ends[2];
        if (pipe(ends) != 0) return Done(index, {kDiffers, "cannot replay: " + Reason(errno)});
        UniqueFd readEnd(ends[0]);
        UniqueFd writeEnd(ends[1]);
        std::fflush(stdout);
        const pid_t child = fork();
        if (child < 0) return Done(index, {kDiffers, "cannot replay: " + Reason(errno)});
        if (child == 0) {
            readEnd.reset();
            const Verdict verdict = Replay(run, game_);
            const std::string line = verdict.line + "\n";
            const ssize_t wrote = write(writeEnd.get(), line.data(), line.size());
            _exit(wrote == static_cast<ssize_t>(line.size()) ? verdict.status : kBadInput + 1);
        }
        running_[child] = {index, std::move(readEnd)};
    }

    // Waits for one replay to end.
    void AwaitOne() {
        int raw = 0;
        const pid_t child = waitpid(-1, &raw, 0);
        const auto found = running_.find(child);
        if (found == running_.end()) return;
        auto [index, readEnd] = std::move(found->second);
        running_.erase(found);
        std::string line;
        char buffer[4096];
        for (ssize_t got; (got = read(readEnd.get(), buffer, sizeof buffer)) > 0;) {
            line.append(buffer, static_cast<std::size_t>(got));
        }
        if (!WIFEXITED(raw) || WEXITSTATUS(raw) > kDiffers || line.empty()) {
            return Done(index, {kDiffers, "the replay failed" + std::string(WIFSIGNALED(raw) ? " (it crashed)" : "")});
        }
        if (line.ends_with('\n')) line.pop_back();
        Done(index, {WEXITSTATUS(raw), line});
    }

    std::size_t Running() const { return running_.size(); }
    const std::map<std::size_t, Verdict>& Verdicts() const { return verdicts_; }
    void Done(std::size_t index, Verdict verdict) { verdicts_[index] = std::move(verdict); }

private:
    const Game& game_;
    std::map<pid_t, std::pair<std::size_t, UniqueFd>> running_;
    std::map<std::size_t, Verdict> verdicts_;
};

}  // namespace

int VerifyRuns(const std::vector<std::string>& files, const Game& game) {
    std::vector<RunScript> runs;
    for (const std::string& path : files) {
        Result<RunScript> run = ReadRunFile(path, "--verify");
        if (!run) {
            Report(run.error());
            return kBadInput;
        }
        runs.push_back(std::move(*run));
    }

    const std::size_t cores = std::max(1U, std::thread::hardware_concurrency());
    Replays replays(game);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (runs[i].checks.empty()) {
            replays.Done(i, {kDiffers, "no checks to verify (" + Counted(runs[i].keys.size()) + " keys)"});
            continue;
        }
        while (replays.Running() >= cores) replays.AwaitOne();
        replays.Start(i, runs[i]);
    }
    while (replays.Running() > 0) replays.AwaitOne();

    int status = kHolds;
    for (const auto& [index, verdict] : replays.Verdicts()) {
        std::printf("%s: %s\n", Echo(files[index]).c_str(), verdict.line.c_str());
        if (verdict.status != kHolds) status = kDiffers;
    }
    return status;
}
