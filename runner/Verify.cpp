#include "runner/Verify.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "files/FolderFiles.h"
#include "files/StopSignalsHeld.h"
#include "files/UniqueFd.h"
#include "files/UsableProcessors.h"
#include "messages/Messages.h"
#include "runner/Headless.h"
#include "runner/RunFiles.h"
#include "runs/CheckWatch.h"
#include "runs/Splits.h"
#include "runs/TextLines.h"
#include "screen/Platform.h"

namespace {

constexpr int kHolds = 0;
constexpr int kNotVerified = 1;
constexpr int kStopped = 2;
constexpr int kNoVerdict = kNotVerified + 1;  // a replay's end that tells no verdict

// One file to verify: one named on the command line, or a file of a folder
// named there, read from the folder held open. A folder that gives no file to
// verify is said in its own line.
struct Target {
    std::string path;  // as its line names it
    std::optional<FileInFolder> in;
    std::optional<std::string> said;
};

struct Verdict {
    int status;
    std::string line;
    std::vector<std::string> splits;  // the lines under it, with --splits
};

// One run read and replayed until it stops or first goes apart from its checks.
Verdict Verify(const Target& target, bool splits, const Game& game) {
    Result<RunScript> read = ReadRunFile(target.path, "--verify", target.in ? &*target.in : nullptr);
    if (!read) return {kNotVerified, read.error(), {}};
    const std::string keys = Counted(read->keys.size()), checks = Counted(read->checks.size());
    if (read->checks.empty()) return {kNotVerified, "no checks to verify (" + keys + " keys)", {}};
    ResetPlatform();
    Headless headless;
    UseBackend(&headless);
    const std::size_t runKeys = read->keys.size();
    TypeAhead(std::move(read->keys));
    CheckWatch watch(std::move(read->checks), runKeys, game.state,
                     [&headless](const RunDifference&) { headless.Stop(); });
    SplitWatch timed(game.state);
    ObserveKeyReads([&watch, &timed](bool textScreen) {
        watch.AtKeyRead();
        timed.AtKeyRead(textScreen);
    });
    const RunOutcome outcome = PlayUntilStopped(game.play);
    UseBackend(nullptr);
    if (!outcome.fault.empty()) return {kNotVerified, "the replay stopped: " + outcome.fault, {}};
    watch.AtEnd(outcome.ended);
    if (const auto& difference = watch.Difference()) {
        return {kNotVerified, "differs " + WhereText(*difference) + ": " + difference->what, {}};
    }
    if (const RunCheck* missed = watch.Unreached()) {
        return {
            kNotVerified,
            "differs " + WhereText({missed->keysBefore, missed->keyLine, {}}) + ": the replay stopped before its check",
            {}};
    }
    timed.AtEnd(outcome.ended);
    Verdict verdict{kHolds, "verified: " + keys + " keys, " + checks + " checks, " + timed.Outcome(), {}};
    if (splits) {
        for (const Split& split : timed.Splits()) verdict.splits.push_back(SplitLine(split));
    }
    return verdict;
}

// The files the arguments name, in their order: a folder's own files in the
// folder's, which stays held open in `folders` while they are verified.
std::vector<Target> TargetsOf(const std::vector<std::string>& arguments, std::vector<FolderFiles>& folders) {
    std::vector<Target> targets;
    for (const std::string& argument : arguments) {
        // "-" is standard input, whatever the working folder holds.
        Result<std::optional<FolderFiles>> folder =
            argument == "-" ? std::optional<FolderFiles>() : FilesOfFolder(argument);
        if (!folder) {
            targets.push_back({argument, std::nullopt, "cannot read it: " + folder.error()});
            continue;
        }
        if (!*folder) {
            targets.push_back({argument, std::nullopt, std::nullopt});
            continue;
        }
        if ((*folder)->names.empty()) targets.push_back({argument, std::nullopt, "a folder with no files to verify"});
        const std::string prefix = argument.ends_with('/') ? argument : argument + "/";
        for (std::string& name : (*folder)->names) {
            targets.push_back({prefix + name, FileInFolder{(*folder)->folder.get(), std::move(name)}, std::nullopt});
        }
        folders.push_back(std::move(**folder));
    }
    return targets;
}

// Each file in a child of its own, since the game keeps its state in one place
// for the whole program, a few at once. A child reads its file when its turn
// comes, so only the runs being replayed are ever held, and tells its verdict
// through a pipe; the verdicts are printed in the files' order as soon as the
// ones before them are. The children's ends and the stop signals are waited
// for, never handled, so that neither can be missed.
class Replays {
public:
    Replays(const std::vector<Target>& files, bool splits, const Game& game)
        : files_(files), splits_(splits), game_(game) {
        struct sigaction usual {};
        usual.sa_handler = SIG_DFL;
        sigaction(SIGCHLD, &usual, nullptr);  // an ignored SIGCHLD would leave no child to wait for
        sigaddset(&waited_, SIGCHLD);
        sigprocmask(SIG_BLOCK, &waited_, &before_);
    }
    ~Replays() { sigprocmask(SIG_SETMASK, &before_, nullptr); }
    Replays(const Replays&) = delete;
    Replays& operator=(const Replays&) = delete;

    // The exit status; a stop signal kills the replays under way and gives
    // the verdicts of those done, then one line saying what was left.
    int All(std::size_t workers) {
        std::size_t next = 0;
        int stop = 0;
        while (stop == 0 && (next < files_.size() || !running_.empty())) {
            while (next < files_.size() && running_.size() < workers) Start(next++);
            if (!running_.empty()) stop = AwaitEvent();
            Reap(WNOHANG);
            PrintReady();
        }
        if (stop == 0) return worst_;
        for (const auto& [child, _] : running_) kill(child, SIGKILL);
        stopped_ = true;
        while (!running_.empty()) Reap(0);
        for (auto& [index, verdict] : verdicts_) Print(index, verdict);
        const auto stopped = std::find_if(kStopSignals.begin(), kStopSignals.end(),
                                          [stop](const StopSignal& signal) { return signal.number == stop; });
        Report("--verify: stopped by " + std::string(stopped->name) + " with " + Counted(told_) + " of " +
               Counted(files_.size()) + " files checked; the others were not");
        return kStopped;
    }

private:
    void Start(std::size_t index) {
        if (files_[index].said) return Done(index, {kNotVerified, *files_[index].said, {}});
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0) return Done(index, {kNotVerified, "cannot replay: " + Reason(errno), {}});
        UniqueFd readEnd(ends[0]);
        UniqueFd writeEnd(ends[1]);
        std::fflush(stdout);
        const pid_t child = fork();
        if (child < 0) return Done(index, {kNotVerified, "cannot replay: " + Reason(errno), {}});
        if (child == 0) {
            // A stop ends a replay at once; the parent says what it left.
            for (const StopSignal& stop : kStopSignals) {
                if (sigismember(&waited_, stop.number) == 1) std::signal(stop.number, SIG_DFL);
            }
            sigprocmask(SIG_SETMASK, &before_, nullptr);
            const Verdict verdict = Verify(files_[index], splits_, game_);
            std::string lines = verdict.line + "\n";
            for (const std::string& split : verdict.splits) (lines += split) += '\n';
            const ssize_t wrote = write(writeEnd.get(), lines.data(), lines.size());
            _exit(wrote == static_cast<ssize_t>(lines.size()) ? verdict.status : kNoVerdict);
        }
        running_[child] = {index, std::move(readEnd)};
    }

    // Waits for a child to end or a stop signal; gives the stop's number, or 0.
    int AwaitEvent() const {
        int got = -1;
        do {
            got = sigwaitinfo(&waited_, nullptr);
        } while (got < 0 && errno == EINTR);
        return got == SIGCHLD || got < 0 ? 0 : got;
    }

    // Takes the verdicts of the children that have ended (`options` 0: waits
    // for one).
    void Reap(int options) {
        int raw = 0;
        for (pid_t child; (child = waitpid(-1, &raw, options)) > 0; options = WNOHANG) {
            const auto found = running_.find(child);
            if (found == running_.end()) continue;
            const std::size_t index = found->second.first;
            const UniqueFd readEnd = std::move(found->second.second);
            running_.erase(found);
            if (stopped_ && WIFSIGNALED(raw)) continue;  // killed at the stop: not done
            std::string lines;
            char buffer[4096];
            for (ssize_t got; (got = read(readEnd.get(), buffer, sizeof buffer)) > 0;) {
                lines.append(buffer, static_cast<std::size_t>(got));
            }
            if (!WIFEXITED(raw) || WEXITSTATUS(raw) >= kNoVerdict || !lines.ends_with('\n')) {
                Done(index,
                     {kNotVerified, "the replay failed" + std::string(WIFSIGNALED(raw) ? " (it crashed)" : ""), {}});
                continue;
            }
            Verdict verdict{WEXITSTATUS(raw), {}, {}};
            ForEachLine(lines, [&verdict](std::string_view line) {
                if (verdict.line.empty()) {
                    verdict.line = line;
                } else {
                    verdict.splits.emplace_back(line);
                }
            });
            Done(index, std::move(verdict));
        }
    }

    void Done(std::size_t index, Verdict verdict) { verdicts_[index] = std::move(verdict); }

    void PrintReady() {
        for (auto ready = verdicts_.begin(); ready != verdicts_.end() && ready->first == printed_;
             ready = verdicts_.erase(ready), ++printed_) {
            Print(ready->first, ready->second);
        }
    }

    void Print(std::size_t index, const Verdict& verdict) {
        std::printf("%s\n", Escaped(files_[index].path + ": " + verdict.line).c_str());
        for (const std::string& split : verdict.splits) std::printf("%s\n", Escaped(split).c_str());
        std::fflush(stdout);
        worst_ = std::max(worst_, verdict.status);
        ++told_;
    }

    const std::vector<Target>& files_;
    const bool splits_;
    const Game& game_;
    sigset_t waited_ = StopSignalsHeeded();
    sigset_t before_{};
    std::map<pid_t, std::pair<std::size_t, UniqueFd>> running_;
    std::map<std::size_t, Verdict> verdicts_;  // known, not printed yet
    std::size_t printed_ = 0;                  // the files whose verdicts are printed, in order
    std::size_t told_ = 0;
    int worst_ = kHolds;
    bool stopped_ = false;
};

}  // namespace

int VerifyRuns(const std::vector<std::string>& files, bool splits, const Game& game) {
    std::vector<FolderFiles> folders;
    const std::vector<Target> targets = TargetsOf(files, folders);
    return Replays(targets, splits, game).All(UsableProcessors());
}
