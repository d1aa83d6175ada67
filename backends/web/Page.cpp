#include "backends/web/Page.h"

#include <emscripten.h>

#include <cstdlib>
#include <memory>

// ZokladPage is defined in page.js, which runs before the game starts.
EM_JS(void, page_set_palette, (const std::uint8_t* rgb, int count),
      { ZokladPage.setPalette(HEAPU8.slice(rgb, rgb + 3 * count)); });
EM_JS(void, page_request_frame, (const std::uint8_t* pixels), { ZokladPage.requestFrame(pixels); });
EM_ASYNC_JS(void, page_await_key, (), { await ZokladPage.nextKey(); });
EM_JS(void, page_toggle_full_screen, (), { ZokladPage.toggleFullScreen(); });
EM_JS(void, page_show_state, (const char* json), { ZokladPage.showState(UTF8ToString(json)); });
EM_JS(void, page_run_ended, (const char* json), { ZokladPage.runEnded(UTF8ToString(json)); });
EM_JS(void, page_run_failed, (const char* reason), { ZokladPage.runFailed(UTF8ToString(reason)); });
EM_ASYNC_JS(void, page_await_new_game, (), { await ZokladPage.newGame(); });
EM_JS(char*, page_link_keys, (), { return allocateUTF8(ZokladPage.linkKeys()); });
EM_JS(char*, page_link_check, (), { return allocateUTF8(ZokladPage.linkCheck()); });
EM_JS(double, page_link_speed, (), { return ZokladPage.linkSpeed(); });
EM_JS(void, page_say, (const char* message), { ZokladPage.say(UTF8ToString(message)); });
EM_JS(void, page_verdict, (const char* line), { ZokladPage.verdict(UTF8ToString(line)); });
EM_JS(void, page_share_ready, (const char* run, const char* check),
      { ZokladPage.shareReady(UTF8ToString(run), UTF8ToString(check)); });

static_assert(sizeof(Rgb) == 3, "the page reads the palette as packed RGB bytes");

void PageSetPalette(const Rgb* colours, int count) { page_set_palette(&colours->r, count); }
void PageRequestFrame(const std::uint8_t* pixels) { page_request_frame(pixels); }
void PageAwaitKey() { page_await_key(); }
void PageToggleFullScreen() { page_toggle_full_screen(); }
void PageShowState(const std::string& json) { page_show_state(json.c_str()); }
void PageRunEnded(const std::string& json) { page_run_ended(json.c_str()); }
void PageRunFailed(const std::string& reason) { page_run_failed(reason.c_str()); }
void PageAwaitNewGame() { page_await_new_game(); }

namespace {

// A string the page allocated for the game.
std::string Taken(char* text) {
    const std::unique_ptr<char, void (*)(void*)> owned(text, std::free);
    return owned.get();
}

}  // namespace

std::string PageLinkKeys() { return Taken(page_link_keys()); }
std::string PageLinkCheck() { return Taken(page_link_check()); }

double PageLinkSpeed() { return page_link_speed(); }
void PageSay(const std::string& message) { page_say(message.c_str()); }
void PageVerdict(const std::string& line) { page_verdict(line.c_str()); }
void PageShareReady(const std::string& run, const std::string& check) { page_share_ready(run.c_str(), check.c_str()); }
