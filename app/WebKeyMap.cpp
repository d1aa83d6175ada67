// The page's own key map, kept by the page and read by the game.
#include <emscripten.h>

#include <string>
#include <utility>

#include "app/WebHandBack.h"
#include "backends/web/Page.h"
#include "backends/web/WebBackend.h"
#include "runs/KeyMapLines.h"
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

// The name a key map gives the key at a KeyboardEvent.code; "" for one it may not move.
extern "C" EMSCRIPTEN_KEEPALIVE const char* WebPlaceName(const char* code) {
    return HandBack(std::string(PlaceName(PlaceOfCode(code))));
}
