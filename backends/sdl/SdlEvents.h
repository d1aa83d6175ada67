#pragma once
// SDL's key events, and a gamepad's buttons as the keys they stand for, in the
// window layer's neutral form.
#include <SDL.h>

#include <optional>

#include "window/WindowKeys.h"

// Nothing for events that carry no key or text, or a button that stands for none.
std::optional<WindowEvent> ToWindowEvent(const SDL_Event& event);
