#pragma once
// The page's key and gamepad events in the window layer's neutral form.
#include <optional>
#include <string_view>
#include <vector>

#include "window/WindowKeys.h"

// One keydown as the page sees it: `code` names the key by its place on the
// keyboard ("ArrowUp", "Numpad8", "KeyA"), `key` is what the layout makes of it
// ("ArrowUp", "8", "a", "Dead").
struct PageKeyDown {
    std::string_view code;
    std::string_view key;
    bool ctrl = false;
    bool alt = false;
    bool altGraph = false;
    bool meta = false;
    bool repeat = false;
    bool onScreen = false;  // one of the page's on-screen keys: not a place on the keyboard
};

// The key-down and, when the press types a character, the text right behind it,
// as the window's text input would send them.
std::vector<WindowEvent> ToWindowEvents(const PageKeyDown& press);

// A gamepad's button, numbered as the browser's standard mapping numbers them,
// pressed; none for a button that stands for no key.
std::optional<WindowEvent> PadButtonDown(int index);
