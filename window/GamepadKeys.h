#pragma once
// A gamepad as the keys it stands for, the same in the window and on the page:
// the d-pad and the left stick are the arrows, A is Space, B Up, X and Y Down,
// Start Enter and Back Esc. Each backend names its buttons by their place on a
// standard pad, whatever its library numbers them.
#include <optional>

#include "window/WindowKeys.h"

enum class PadButton { A, B, X, Y, Back, Start, DpadUp, DpadDown, DpadLeft, DpadRight };

// A, which stands for Space, types its text; the others press their key. Each
// is at its button's place (window/KeyPlaces.h), where the player's map may
// give it another game key.
WindowEvent PadButtonEvent(PadButton button);

// The lean along one stick axis after a reading of `push`, from -1 (left or up)
// to 1: -1, 0 or 1. Leaving a lean takes a smaller push than making one, so a
// stick held near the edge does not chatter.
int StickLean(int lean, double push);

// The arrow key of a new lean along an axis, once per lean; none when it comes
// back to the middle or stays as it was.
std::optional<WindowEvent> LeanEvent(int before, int after, WindowKey negative, WindowKey positive);
