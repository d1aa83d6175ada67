/*
 * Hands the game's requests to the page's JavaScript and brings its answers back. Each C++
 * function wraps a script stub that calls into ZokladPage, passing numbers as they are and text as
 * C strings that are decoded during the call. Two stubs are asynchronous: they suspend the C++
 * caller until the page's promise resolves, and the browser's event loop runs meanwhile. Two
 * others return text as a heap block, which its wrapper copies and frees.
 */
#include "backends/web/Page.h"

#include <emscripten.h>

#include <chrono>
#include <cstdlib>
#include <memory>

// ZokladPage is defined in page.js, which runs before the game starts.
EM_JS(void, page_set_palette, (const std::uint8_t* rgb, int count),
      { ZokladPage.setPalette(HEAPU8.slice(rgb, rgb + 3 * count)); });
// The pixels go over as a bare address in the program's memory, where the palette above is sliced
// into a copy of its own.
EM_JS(void, page_draw, (const std::uint8_t* pixels, int left, int top, int right, int bottom),
      { ZokladPage.draw(pixels, left, top, right, bottom); });
// While this is suspended the page can call the program's exported functions, which is how a key
// reaches the game that waits for it.
EM_ASYNC_JS(void, page_await_key, (), { await ZokladPage.nextKey(); });
EM_JS(void, page_toggle_full_screen, (), { ZokladPage.toggleFullScreen(); });
EM_JS(void, page_show_controls, (int paused, double speed, const char* title, const char* lastingTitle, int ms),
      { ZokladPage.showControls(paused != 0, speed, UTF8ToString(title), UTF8ToString(lastingTitle), ms); });
EM_JS(void, page_notice, (const char* notice), { showNotice(UTF8ToString(notice), false); });
EM_JS(char*, page_speed_control, (), { return ZokladPage.speedControl(); });
EM_JS(void, page_show_state, (const char* json), { ZokladPage.showState(UTF8ToString(json)); });
EM_JS(void, page_run_ended, (const char* json), { ZokladPage.runEnded(UTF8ToString(json)); });
EM_JS(void, page_run_failed, (const char* reason), { ZokladPage.runFailed(UTF8ToString(reason)); });
EM_ASYNC_JS(void, page_await_new_game, (), { await ZokladPage.newGame(); });
// Its length told apart, as a NUL in the value would cut a C string short.
EM_JS(char*, page_link_parameter, (const char* name, int* length),
      { return ZokladPage.linkParameter(UTF8ToString(name), length); });
EM_JS(void, page_tell, (const char* message), { ZokladPage.tell(UTF8ToString(message)); });
EM_JS(void, page_verdict, (const char* line), { ZokladPage.verdict(UTF8ToString(line)); });
EM_JS(void, page_share_ready, (const char* run, const char* check),
      { ZokladPage.shareReady(UTF8ToString(run), UTF8ToString(check)); });

static_assert(sizeof(Rgb) == 3, "the page reads the palette as packed RGB bytes");

// The copy starts at the first colour's red byte and runs 3 * count bytes, so 16 colours take 48.
void PageSetPalette(const Rgb* colours, int count) { page_set_palette(&colours->r, count); }
// Right and bottom lie one past the last pixel: the whole screen is 0, 0, 640, 480.
void PageDraw(const std::uint8_t* pixels, const ScreenArea& changed) {
    page_draw(pixels, changed.left, changed.top, changed.right, changed.bottom);
}
void PageAwaitKey() { page_await_key(); }
void PageToggleFullScreen() { page_toggle_full_screen(); }

void PageShowControls(bool paused, double speed, const std::string& title, const std::string& lastingTitle,
                      std::chrono::milliseconds lastingIn) {
    page_show_controls(paused ? 1 : 0, speed, title.c_str(), lastingTitle.c_str(), static_cast<int>(lastingIn.count()));
}

std::string PageSpeedControl() {
    // The block must come from malloc's heap, since free releases it once the returned string has
    // been built.
    const std::unique_ptr<char, void (*)(void*)> text(page_speed_control(), std::free);
    return text.get();
}
void PageNotice(const std::string& notice) { page_notice(notice.c_str()); }
void PageShowState(const std::string& json) { page_show_state(json.c_str()); }
void PageRunEnded(const std::string& json) { page_run_ended(json.c_str()); }
void PageRunFailed(const std::string& reason) { page_run_failed(reason.c_str()); }
void PageAwaitNewGame() { page_await_new_game(); }

// A null pointer means the address has no such parameter, while an empty value is a string of
// length 0. The page writes the length through the pointer: for an "a", a NUL and a "b" it is 3,
// where strlen would stop at 1.
std::optional<std::string> PageLinkParameter(const char* name) {
    int length = 0;
    const std::unique_ptr<char, void (*)(void*)> text(page_link_parameter(name, &length), std::free);
    if (!text) return std::nullopt;
    return std::string(text.get(), static_cast<std::size_t>(length));
}

void PageSay(const std::string& message) { page_tell(message.c_str()); }
void PageVerdict(const std::string& line) { page_verdict(line.c_str()); }
void PageShareReady(const std::string& run, const std::string& check) { page_share_ready(run.c_str(), check.c_str()); }
