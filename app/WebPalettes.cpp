// The display's palettes on the page: the canvas shows the game's screen in the
// one the player chose, as the window does; the game's screen, its pictures and
// its checks keep the game's own colours.
#include <emscripten.h>

#include <string>
#include <utility>

#include "app/WebHandBack.h"
#include "backends/web/Page.h"
#include "window/Palettes.h"

// The palettes for the page's list, one a line: the name, a tab, the description.
extern "C" EMSCRIPTEN_KEEPALIVE void WebPalettes() {
    std::string lines;
    for (const DisplayPalette& palette : DisplayPalettes()) {
        (((lines += palette.name) += '\t') += palette.description) += '\n';
    }
    HandBack(std::move(lines));
}

// The canvas in the colours of the palette `name` from now on, or of the game's
// own for a name no palette has (one kept from another build, say): 1 when it
// has the name.
extern "C" EMSCRIPTEN_KEEPALIVE int WebSetPalette(const char* name) {
    const DisplayPalette* named = PaletteNamed(name);
    const DisplayPalette& palette = named ? *named : GamePalette();
    PageSetPalette(palette.colours.data(), static_cast<int>(palette.colours.size()));
    return named ? 1 : 0;
}
