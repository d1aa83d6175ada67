// What the page's menu asks of the game: holding it while the menu is open, and
// the keys it lists.
#include <emscripten.h>

#include <string>
#include <utility>

#include "app/WebHandBack.h"
#include "backends/web/WebBackend.h"
#include "window/Controls.h"

// 1 while the menu is open: the game's clock stands still under it.
extern "C" EMSCRIPTEN_KEEPALIVE void WebHoldGame(int held) { HoldPageGame(held != 0); }

// The game's keys, then the window's and the page's, one a line: "game" or
// "window", a tab, the keys, a tab, the gamepad's buttons, a tab, what they do.
extern "C" EMSCRIPTEN_KEEPALIVE void WebKeyHelp() {
    std::string lines;
    for (const auto& [kind, keys] : {std::pair{"game", GameKeys()}, std::pair{"window", WindowKeys()}}) {
        for (const KeyHelp& key : keys) {
            (((((((lines += kind) += '\t') += key.keys) += '\t') += key.gamepad) += '\t') += key.help) += '\n';
        }
    }
    HandBack(std::move(lines));
}
