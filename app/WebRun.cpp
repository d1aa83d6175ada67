#include "app/WebRun.h"

#include <emscripten.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backends/web/Page.h"
#include "backends/web/WebBackend.h"
#include "messages/Messages.h"
#include "runs/CheckWatch.h"
#include "runs/GameCheck.h"
#include "runs/KeyMapLines.h"
#include "runs/RunFile.h"
#include "runs/RunRecorder.h"
#include "runs/Speed.h"
#include "runs/TakeBack.h"
#include "screen/Palette.h"
#include "screen/Platform.h"

namespace {

// The run of a shared link (or of a picture dropped on the page), typed ahead as
// --keys types it, with the check it ended with. A link that does not read as a
// run is said so, and the game starts without it.
struct LinkRun {
    RunScript run;
    std::optional<std::uint64_t> end;
};

LinkRun FromLink() {
    LinkRun link;
    Result<RunScript> run = ParseRun(PageLinkParameter("keys").value_or(""), "the link's keys");
    if (run) {
        link.run = std::move(*run);
    } else {
        PageSay(run.error());
    }
    const std::optional<std::string> check = PageLinkParameter("check");
    if (!check) return link;
    link.end = ParseHashText(*check);
    if (!link.end) PageSay("The link's check " + Quoted(*check) + " is not 16 hex digits (0-9, a-f); it is left out.");
    return link;
}

constexpr double kUsualSpeed = 1;

// A shared link's speed, read as --speed reads its value; none when it names
// none. A link with a speed that is not one is said so, and the game runs at
// speed 1.
std::optional<double> LinkSpeed() {
    const std::optional<std::string> text = PageLinkParameter("speed");
    if (!text) return std::nullopt;
    const Result<double> speed = ParseSpeed(*text);
    if (speed) return *speed;
    PageSay("The link's speed " + speed.error() + "; playing at speed 1.");
    return kUsualSpeed;
}

// The speed the page's control is set to: the player's, or the last game's.
double ControlSpeed() {
    const Result<double> speed = ParseSpeed(PageSpeedControl());
    return speed ? *speed : kUsualSpeed;
}

// The moves taken back in the game under way.
MoveLine moves;

std::string State(const PageGame& game, bool ended) {
    return StateJson({game.state(), ended, DelayTotal()}, ActiveScreen());
}

// What the page's links and pictures take: the run being played, or the last
// one played once it is over.
const RunRecorder* playing = nullptr;
std::string lastRun;
std::string lastCheck;
bool shareWanted = false;

// The run being played so far, with the moves it took back.
std::string RunSoFar() { return playing ? WithAssistedLine(playing->Run(false), moves.TakenBack()) : lastRun; }

// The link is made where the game is at rest, so that it ends with a check: at
// once if it is, else when the move under way has ended.
void ShareIfAtRest() {
    if (!shareWanted || (playing && !playing->AtRest(false))) return;
    shareWanted = false;
    if (playing) {
        PageShareReady(RunSoFar(), HashText(playing->CheckNow().hash));
    } else {
        PageShareReady(lastRun, lastCheck);
    }
}

// Whether a linked run ended as recorded, said once its keys are all read.
class Verdict {
public:
    Verdict(const LinkRun& link, const CheckWatch& watch) : link_(link), watch_(watch) {}

    void AtKeyRead(const RunRecorder& recorder) {
        if (!told_ && KeysRead().size() == link_.run.keys.size()) Tell(recorder);
    }

    void AtEnd(const RunRecorder& recorder) {
        if (!told_) Tell(recorder);
    }

private:
    void Tell(const RunRecorder& recorder) {
        told_ = true;
        if (const auto& difference = watch_.Difference()) {
            return PageVerdict("\u2717 The run went apart from its recording " + WhereText(*difference) + ".");
        }
        if (!link_.end) {
            if (!link_.run.checks.empty()) PageVerdict("\u2713 The run held to its recording's checks.");
            return;
        }
        const std::size_t read = KeysRead().size();
        const GameCheck now = recorder.CheckNow();
        if (read == link_.run.keys.size() && now.hash == *link_.end) {
            return PageVerdict("\u2713 The run ended as recorded.");
        }
        PageVerdict("\u2717 The run did not end as recorded: after key " + Counted(read) + " the check is " +
                    HashText(now.hash) + ", not " + HashText(*link_.end) + ".");
    }

    const LinkRun& link_;
    const CheckWatch& watch_;
    bool told_ = false;
};

// One game from the title page to its end, however often it starts again from
// the keys that stand.
void PlayOnce(const PageGame& game, const LinkRun& link, double speed) {
    moves = MoveLine();
    // The state is shown while the game waits, and only then: it is stale as soon
    // as the game runs on.
    WebBackend backend(ActiveScreen(), speed,
                       [&game](bool waiting) { PageShowState(waiting ? State(game, false) : std::string()); },
                       {nullptr, nullptr, MovesAlong(moves), ClampedSpeed});
    HeadlessBackend replay;
    RunRecorder recorder(game.state);
    playing = &recorder;
    // A replay that goes apart from its run says so at once, and plays on.
    CheckWatch watch(link.run.checks, link.run.keys.size(), game.state, [](const RunDifference& difference) {
        PageVerdict("\u2717 The run no longer matches its recording " + WhereText(difference) + ": " + difference.what +
                    "; it plays on.");
    });
    const bool linked = !link.run.keys.empty() || link.end;
    Verdict verdict(link, watch);
    // A replay of the keys that stand after a take back is a fresh start, with a
    // run of its own.
    const auto started = [&] {
        recorder = RunRecorder(game.state);
        ObserveKeyReads([&](bool textScreen) {
            recorder.AtKeyRead(textScreen);
            watch.AtKeyRead();
            if (linked) verdict.AtKeyRead(recorder);
            ShareIfAtRest();
        });
    };
    const RunOutcome outcome = PlayTakingBack(game.play, game.reset, replay, backend, moves, link.run.keys, started);
    ObserveKeyReads(nullptr);
    backend.ShowScreen();
    watch.AtEnd(outcome.ended);
    if (linked) verdict.AtEnd(recorder);
    lastRun = WithAssistedLine(recorder.Run(outcome.ended), moves.TakenBack());
    lastCheck = HashText(recorder.CheckNow().hash);
    playing = nullptr;
    ShareIfAtRest();
    if (outcome.fault.empty()) {
        PageRunEnded(State(game, outcome.ended));
    } else {
        PageRunFailed(outcome.fault);
    }
}

// What the page is handed back as text; it lives until the next such call.
std::string handedBack;

}  // namespace

// The page asks for a link to the run; PageShareReady brings it.
extern "C" EMSCRIPTEN_KEEPALIVE void WebShare() {
    shareWanted = true;
    ShareIfAtRest();
}

// The run so far for a picture saved from the page.
extern "C" EMSCRIPTEN_KEEPALIVE const char* WebRunSoFar() {
    handedBack = RunSoFar();
    return handedBack.c_str();
}

// The page's own keys, as lines of the settings file's [keys] section, from the
// page's storage or its form: each line that does not read is said so and left
// out, and the others hold.
extern "C" EMSCRIPTEN_KEEPALIVE void WebSetKeyMap(const char* lines) {
    ParsedKeyMap parsed = ParseKeyMapLines(lines);
    for (const std::string& problem : parsed.problems) {
        PageSay("The page's key map: " + problem + std::string(kKeyLineLeftOut) + ".");
    }
    SetPageKeyMap(std::move(parsed.keys));
}

// The name a key map gives the key at a KeyboardEvent.code; "" for one it may not move.
extern "C" EMSCRIPTEN_KEEPALIVE const char* WebPlaceName(const char* code) {
    handedBack = PlaceName(PlaceOfCode(code));
    return handedBack.c_str();
}

void RunInPage(const PageGame& game) {
    PageSetPalette(kPalette.data(), static_cast<int>(kPalette.size()));
    const std::optional<double> linkSpeed = LinkSpeed();
    // Only the first game replays the link; a new game is the player's own, at
    // the speed the control shows.
    PlayOnce(game, FromLink(), linkSpeed.value_or(ControlSpeed()));
    for (;;) {
        PageAwaitNewGame();
        PlayOnce(game, {}, ControlSpeed());
    }
}
