#pragma once
// The game in a window: its title names the keys while the title page is up,
// moves may be taken back, and a game played live may be followed by another.
#include <vector>

#include "runner/Run.h"
#include "runner/TakeBack.h"
#include "screen/Keyboard.h"
#include "screen/Platform.h"
#include "window/Window.h"

// A game from its start, `typedAhead` typed ahead, taking back along `moves`
// (the window's Ctrl+Z and Ctrl+Y move along it). With `again`, a game the game
// itself ended (Esc in play, a fatal fall) is followed by an offer of another,
// from a fresh start and with a fresh line of moves; the outcome, and `moves`,
// are those of the last game.
RunOutcome PlayInWindow(Window& window, const Game& game, bool again, MoveLine& moves, std::vector<Key> typedAhead);
