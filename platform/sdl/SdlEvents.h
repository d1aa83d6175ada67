#pragma once
// SDL's key events in the window layer's neutral form.
#include <SDL.h>

#include <optional>

#include "platform/WindowKeys.h"

// Nothing for events that carry no key or text.
std::optional<WindowEvent> ToWindowEvent(const SDL_Event& event);
