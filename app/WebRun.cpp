#include "app/WebRun.h"

#include <emscripten.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backends/web/Page.h"
#include "backends/web/WebBackend.h"
#include "runner/KeyMapLines.h"
#include "runner/KeyScript.h"
#include "runner/Speed.h"
#include "runner/TakeBack.h"
#include "screen/Palette.h"
#include "screen/Platform.h"

namespace {

// The keys of a shared link, typed ahead as --keys types them. A link that does not
// read as a key script is said so, and the game starts without it.
std::vector<Key> LinkKeys() {
    try {
        return ParseKeyScript(PageLinkParameter("keys").value_or(""), "the link's keys");
    } catch (const KeyScriptError& e) {
        PageSay(e.what());
        return {};
    }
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

// One game from the title page to its end, however often it starts again from
// the keys that stand.
void PlayOnce(const PageGame& game, std::vector<Key> keys, double speed) {
    moves = MoveLine();
    // The state is shown while the game waits, and only then: it is stale as soon
    // as the game runs on.
    WebBackend backend(ActiveScreen(), speed,
                       [&game](bool waiting) { PageShowState(waiting ? State(game, false) : std::string()); },
                       {nullptr, nullptr, MovesAlong(moves), ClampedSpeed});
    HeadlessBackend replay;
    const RunOutcome outcome = PlayTakingBack(game.play, game.reset, replay, backend, moves, std::move(keys));
    backend.ShowScreen();
    if (outcome.fault.empty()) {
        PageRunEnded(State(game, outcome.ended));
    } else {
        PageRunFailed(outcome.fault);
    }
}

// What the page is handed back as text; it lives until the next such call.
std::string handedBack;

}  // namespace

// The key script of the run so far, for the page's share link.
extern "C" EMSCRIPTEN_KEEPALIVE const char* WebShareScript() {
    handedBack = AssistedLine(moves.TakenBack()) + FormatKeyScript(KeysRead());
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
    PlayOnce(game, LinkKeys(), linkSpeed.value_or(ControlSpeed()));
    for (;;) {
        PageAwaitNewGame();
        PlayOnce(game, {}, ControlSpeed());
    }
}
