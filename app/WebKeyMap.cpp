// The page's own key map, kept by the page and read by the game.
#include <emscripten.h>

#include <string>
#include <utility>

#include "app/WebHandBack.h"
#include "backends/web/Page.h"
#include "backends/web/WebBackend.h"
#include "runs/KeyMapLines.h"
#include "window/Controls.h"
#include "window/KeyPlaces.h"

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

// The game keys by what they do, for the page's labels: one a line, the key's
// name, a tab, what it does.
extern "C" EMSCRIPTEN_KEEPALIVE void WebGameKeyActions() {
    std::string lines;
    for (const GameKeyAction& key : GameKeyActions()) (((lines += key.key) += '\t') += key.action) += '\n';
    HandBack(std::move(lines));
}

// The name a key map gives the key at a KeyboardEvent.code; "" for one it may not move.
extern "C" EMSCRIPTEN_KEEPALIVE const char* WebPlaceName(const char* code) {
    return HandBack(std::string(PlaceName(PlaceOfCode(code))));
}
