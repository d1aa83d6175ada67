#include "app/WebRun.h"

#include <emscripten.h>

#include <optional>
#include <string>
#include <vector>

#include "app/WebHandBack.h"
#include "app/WebScreenText.h"
#include "app/WebTimeline.h"
#include "backends/web/Page.h"
#include "backends/web/WebBackend.h"
#include "runs/PageRuns.h"
#include "runs/Speed.h"
#include "runs/StateJson.h"
#include "screen/Platform.h"

namespace {

// The page's runs, for the page's calls; there from the first game on.
std::optional<PageRuns> pageRuns;

std::string State(const SessionGame& game, const RunSession& session, bool ended) {
    return StateJson({game.state(), ended, DelayTotal(), session.Splits()}, ActiveScreen());
}

// A take back or a redo, told over the canvas whether or not there was a move
// for it.
bool Moved(PageRuns& runs, const std::vector<RunnerKey>& moves) {
    const bool moved = runs.Session().Move(moves);
    const bool back = moves.back() == RunnerKey::TakeBack;
    if (moved) {
        PageNotice(back ? "move taken back" : "move played again");
    } else {
        PageNotice(back ? "no move to take back" : "no move to play again");
    }
    return moved;
}

// One game from the title page to its end, however often it starts again from
// the keys that stand.
void PlayOnce(PageRuns& runs, const SessionGame& game, const LinkRun& link, double speed) {
    // The state is shown while the game waits, and only then: it is stale as soon
    // as the game runs on.
    WebBackend backend(
        ActiveScreen(), speed,
        [&game, &runs](bool waiting) { PageShowState(waiting ? State(game, runs.Session(), false) : std::string()); },
        {nullptr, nullptr, [&runs](const std::vector<RunnerKey>& moves) { return Moved(runs, moves); }, ClampedSpeed});
    const RunOutcome outcome = PlayOnPage(runs, backend, link);
    backend.ShowScreen();
    if (outcome.fault.empty()) {
        PageRunEnded(State(game, runs.Session(), outcome.ended));
    } else {
        PageRunFailed(outcome.fault);
    }
}

}  // namespace

// The page asks for a link to the run; PageShareReady brings it.
extern "C" EMSCRIPTEN_KEEPALIVE void WebShare() {
    if (pageRuns) pageRuns->Share();
}

// The run so far for a picture saved from the page.
extern "C" EMSCRIPTEN_KEEPALIVE const char* WebRunSoFar() {
    return HandBack(pageRuns ? pageRuns->Session().Run() : std::string());
}

void RunInPage(const SessionGame& game) {
    PageRuns& runs = pageRuns.emplace(game, PageRunLines{PageVerdict, PageShareReady, PageShowScreenText});
    const std::optional<double> linkSpeed = ReadLinkSpeed(PageLinkParameter("speed"), PageSay);
    const LinkRun link = ReadLinkRun(PageLinkParameter("keys"), PageLinkParameter("check"), PageSay);
    runs.Verify(link);
    OpenWatch(game, link, PageLinkParameter("at"));
    // Only the first game replays the link; a new game is the player's own, at
    // the speed the control shows.
    PlayOnce(runs, game, link, linkSpeed.value_or(ReadControlSpeed(PageSpeedControl())));
    for (;;) {
        PageAwaitNewGame();
        PlayOnce(runs, game, {}, ReadControlSpeed(PageSpeedControl()));
    }
}
