/*
 * One view serves both owned answers and borrowed parts, so the page reads either the same way.
 */
#include "app/WebHandBack.h"

#include <emscripten.h>

#include <utility>

namespace {

std::string handedBack;
std::string_view shown;  // handedBack, or part of what the page handed in

}  // namespace

const char* HandBack(std::string bytes) {
    handedBack = std::move(bytes);
    // Set after the move, which can invalidate an earlier view.
    shown = handedBack;
    return handedBack.c_str();
}

void HandBackPart(std::string_view part) {
    handedBack.clear();
    shown = part;
}

// A part may lack a closing NUL, so its size is needed.
extern "C" EMSCRIPTEN_KEEPALIVE const char* WebHandedBack() { return shown.data(); }
extern "C" EMSCRIPTEN_KEEPALIVE int WebHandedBackSize() { return static_cast<int>(shown.size()); }
