#include "runs/PageRuns.h"

#include <utility>

#include "messages/Messages.h"
#include "runs/CheckWatch.h"
#include "runs/GameCheck.h"
#include "runs/Speed.h"
#include "screen/Platform.h"

namespace {

constexpr double kUsualSpeed = 1;

}  // namespace

LinkRun ReadLinkRun(const std::optional<std::string>& keys, const std::optional<std::string>& check,
                    const PageLine& say) {
    LinkRun link;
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

PageRuns::PageRuns(const SessionGame& game, PageRunLines lines)
    : lines_(std::move(lines)),
      session_(game, true,
               {[this](const RunDifference& difference, bool playsOn) {
                    lines_.verdict("\u2717 The run no longer matches its recording " + WhereText(difference) + ": " +
                                   difference.what + (playsOn ? "; it plays on." : "."));
                },
                [this] { AtKeyRead(); }}) {}

RunOutcome PageRuns::Play(Backend& live, const LinkRun& link) {
    link_ = !link.run.keys.empty() || link.end ? &link : nullptr;
    RunOutcome outcome = session_.Play(live, {link.run.keys, link.run.checks, link.run.keys.size()});
    if (link_ && !told_) Tell();
    link_ = nullptr;
    told_ = false;
    ShareIfAtRest();
    return outcome;
}

void PageRuns::Share() {
    shareWanted_ = true;
    ShareIfAtRest();
}

// A linked run's verdict is said once its keys are all read, or at its end.
void PageRuns::AtKeyRead() {
    if (link_ && !told_ && KeysRead().size() == link_->run.keys.size()) Tell();
    ShareIfAtRest();
    TellScreen();
}

// A take back's replay of the keys that stand passes its text screens by in
// moments; each is told all the same, and the last one told stands.
void PageRuns::TellScreen() {
    if (!lines_.screen) return;
    ScreenText text = TextOfScreen(session_.WaitsOn(), ActiveScreen());
    if (text == screenTold_) return;
    screenTold_ = std::move(text);
    lines_.screen(*screenTold_);
}

void PageRuns::ShareIfAtRest() {
    if (!shareWanted_ || (session_.Playing() && !session_.AtRest())) return;
    shareWanted_ = false;
    lines_.share(session_.Run(), HashText(session_.CheckNow().hash));
}

void PageRuns::Tell() {
    told_ = true;
    if (const auto& difference = session_.Difference()) {
        return lines_.verdict("\u2717 The run went apart from its recording " + WhereText(*difference) + ".");
    }
    if (!link_->end) {
        if (!link_->run.checks.empty()) lines_.verdict("\u2713 The run held to its recording's checks.");
        return;
    }
    const std::size_t read = KeysRead().size();
    const GameCheck now = session_.CheckNow();
    if (read == link_->run.keys.size() && now.hash == *link_->end) {
        return lines_.verdict("\u2713 The run ended as recorded.");
    }
    lines_.verdict("\u2717 The run did not end as recorded: after key " + Counted(read) + " the check is " +
                   HashText(now.hash) + ", not " + HashText(*link_->end) + ".");
}
