#pragma once
// SDL's key and pointer events, and a gamepad's buttons as the keys they stand
// for, in the window layer's neutral form.
#include <SDL.h>

#include <optional>

#include "window/WindowKeys.h"
#include "window/WindowPointer.h"

// Nothing for events that carry no key or text, or a button that stands for none.
std::optional<WindowEvent> ToWindowEvent(const SDL_Event& event);

// The main button and the pointer's moves, in the window's points (not yet
// its pixels); nothing for other events.
std::optional<PointerEvent> ToPointerEvent(const SDL_Event& event);
