#pragma once
// The game in a window: its title names the keys while the title page is up,
// moves may be taken back, and a game played live may be followed by another.
#include <functional>
#include <vector>

#include "runner/Run.h"
#include "runs/TakeBack.h"
#include "screen/Keyboard.h"
#include "screen/Platform.h"
#include "window/Window.h"

// What the runner does between the games of one window.
struct WindowGames {
    std::function<void(const RunOutcome& outcome)> ended;  // as each game ends, before another is offered
    // As each game starts, from a fresh start (ResetPlatform) of its own: the
    // first, each after it, and each replay of the keys that stand after a move
    // is taken back or played again.
    std::function<void()> started;
};

// A game from its start, `typedAhead` typed ahead, taking back along `moves`
// (the window's Ctrl+Z and Ctrl+Y move along it). With `again`, a game the game
// itself ended (Esc in play, a fatal fall) is followed by an offer of another,
// from a fresh start and with a fresh line of moves; the outcome, and `moves`,
// are those of the last game.
RunOutcome PlayInWindow(Window& window, const Game& game, bool again, MoveLine& moves, std::vector<Key> typedAhead,
                        const WindowGames& games);
