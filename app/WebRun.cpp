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

// A shared link's speed, read as --speed reads its value. A link with a speed
// that is not one is said so, and the game runs at speed 1.
double LinkSpeed() {
    constexpr double kUsualSpeed = 1;
    const std::optional<std::string> text = PageLinkParameter("speed");
    if (!text) return kUsualSpeed;
    const Result<double> speed = ParseSpeed(*text);
    if (speed) return *speed;
    PageSay("The link's speed " + speed.error() + "; playing at speed 1.");
    return kUsualSpeed;
}

std::string State(const PageGame& game, bool ended) {
    return StateJson({game.state(), ended, DelayTotal()}, ActiveScreen());
}

// One game from the title page to its end.
void PlayOnce(const PageGame& game, std::vector<Key> keys, double speed) {
    ResetPlatform();
    game.reset();
    // The state is shown while the game waits, and only then: it is stale as soon
    // as the game runs on.
    WebBackend backend(ActiveScreen(), speed,
                       [&game](bool waiting) { PageShowState(waiting ? State(game, false) : std::string()); });
    UseBackend(&backend);
    TypeAhead(std::move(keys));
    const RunOutcome outcome = PlayUntilStopped(game.play);
    backend.ShowScreen();
    UseBackend(nullptr);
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
    handedBack = FormatKeyScript(KeysRead());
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
    const double speed = LinkSpeed();
    // Only the first game replays the link; a new game is the player's own.
    PlayOnce(game, LinkKeys(), speed);
    for (;;) {
        PageAwaitNewGame();
        PlayOnce(game, {}, speed);
    }
}
