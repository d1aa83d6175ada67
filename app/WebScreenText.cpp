#include "app/WebScreenText.h"

#include <emscripten.h>

// ZokladAccess is defined in access.js, which runs before the game starts.
EM_JS(void, page_show_screen_text, (const char* shows, const char* rows),
      { ZokladAccess.showScreen(UTF8ToString(shows), UTF8ToString(rows)); });

void PageShowScreenText(const ScreenText& text) { page_show_screen_text(text.shows.c_str(), text.rows.c_str()); }
