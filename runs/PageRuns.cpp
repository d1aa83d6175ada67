/*
 * Reads a shared link's values into a run and a speed, replays the run headless for a verdict, and
 * plays it on the live backend. Both paths type the keys ahead through TypedAheadBy. The live
 * session calls AtKeyRead back, and from there a wanted share and a changed screen text go out
 * through lines_. shareWanted_ carries a request until ShareIfAtRest can meet it.
 */
#include "runs/PageRuns.h"

#include <utility>

#include "messages/Messages.h"
#include "runs/CheckWatch.h"
#include "runs/GameCheck.h"
#include "runs/Speed.h"
#include "screen/Platform.h"

namespace {

constexpr double kUsualSpeed = 1;

// A link's run typed ahead, held to its checks all the way.
TypedAhead TypedAheadBy(const LinkRun& link) { return {link.run.keys, link.run.checks, link.run.keys.size()}; }

}  // namespace

LinkRun ReadLinkRun(const std::optional<std::string>& keys, const std::optional<std::string>& check,
                    const PageLine& say) {
    LinkRun link;
    // A link without keys reads as the empty script. When the script does not parse, link.run
    // stays empty, so no half-read run is played.
    Result<RunScript> run = ParseRun(keys.value_or(""), "the link's keys");
    if (run) {
        link.run = std::move(*run);
    } else {
        say(run.error());
    }
    if (!check) return link;
    link.end = ParseHashText(*check);
    if (!link.end) say("The link's check " + Quoted(*check) + " is not 16 hex digits (0-9, a-f); it is left out.");
    return link;
}

std::optional<double> ReadLinkSpeed(const std::optional<std::string>& speed, const PageLine& say) {
    if (!speed) return std::nullopt;
    const Result<double> read = ParseSpeed(*speed);
    if (read) return *read;
    say("The link's speed " + read.error() + "; playing at speed 1.");
    return kUsualSpeed;
}

double ReadControlSpeed(const std::string& speed) {
    const Result<double> read = ParseSpeed(speed);
    return read ? *read : kUsualSpeed;
}

// The session's callbacks hold this object's address, so it must stay where it was built for as
// long as they can be called.
PageRuns::PageRuns(const SessionGame& game, PageRunLines lines)
    : game_(game),
      lines_(std::move(lines)),
      session_(game, true,
               {[this](const RunDifference& difference, bool playsOn) {
                    lines_.verdict("\u2717 The run no longer matches its recording " + WhereText(difference) + ": " +
                                   difference.what + (playsOn ? "; it plays on." : "."));
                },
                [this] { AtKeyRead(); }}) {}

void PageRuns::Verify(const LinkRun& link) {
    // A link with no keys but a check is still replayed: its end is then compared after 0 keys.
    if (link.run.keys.empty() && !link.end) return;
    RunSession replay(game_, true, {});
    HeadlessBackend headless;
    replay.Play(headless, TypedAheadBy(link));
    if (const auto& difference = replay.Difference()) {
        return lines_.verdict("\u2717 The run went apart from its recording " + WhereText(*difference) + ".");
    }
    if (!link.end) {
        if (!link.run.checks.empty()) lines_.verdict("\u2713 The run held to its recording's checks.");
        return;
    }
    const std::size_t read = KeysRead().size();
    const GameCheck now = replay.CheckNow();
    // Both must agree: a game that ended after 40 of 50 keys has not ended as recorded, whatever
    // its hash.
    if (read == link.run.keys.size() && now.hash == *link.end) {
        return lines_.verdict("\u2713 The run ended as recorded.");
    }
    lines_.verdict("\u2717 The run did not end as recorded: after key " + Counted(read) + " the check is " +
                   HashText(now.hash) + ", not " + HashText(*link.end) + ".");
}

RunOutcome PageRuns::Play(Backend& live, const LinkRun& link, std::size_t unseen) {
    RunOutcome outcome = session_.Play(live, TypedAheadBy(link), unseen);
    ShareIfAtRest();
    return outcome;
}

RunOutcome PageRuns::TakeOver(Backend& live, const LinkRun& link, TakenOver from) {
    RunOutcome outcome = session_.TakeOver(live, TypedAheadBy(link), from);
    ShareIfAtRest();
    return outcome;
}

void PageRuns::Share() {
    shareWanted_ = true;
    ShareIfAtRest();
}

void PageRuns::AtKeyRead() {
    ShareIfAtRest();
    TellScreen();
}

// A take back's replay of the keys that stand passes its text screens by in
// moments; each is told all the same, and the last one told stands.
void PageRuns::TellScreen() {
    if (!lines_.screen) return;
    ScreenText text = TextOfScreen(session_.WaitsOn(), ActiveScreen());
    // An empty screenTold_ equals no text, so the first screen is told.
    if (text == screenTold_) return;
    screenTold_ = std::move(text);
    lines_.screen(*screenTold_);
}

void PageRuns::ShareIfAtRest() {
    // During a game the request waits for rest; with none playing it is met at once.
    if (!shareWanted_ || (session_.Playing() && !session_.AtRest())) return;
    // Cleared before the call, so that a Share() made from within lines_.share counts as a new
    // request and is not wiped out.
    shareWanted_ = false;
    lines_.share(session_.Run(), HashText(session_.CheckNow().hash));
}
