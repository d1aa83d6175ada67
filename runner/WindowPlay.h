#pragma once
// The game in a window: its title names the keys while the title page is up
// and gives the game's time after, moves may be taken back, and a game played
// live may be followed by another. A run given to it is watched, and may be
// taken over.
#include <functional>

#include "runs/RunSession.h"
#include "runs/Watching.h"
#include "screen/Platform.h"
#include "window/Window.h"

// A game from its start, `typedAhead` typed ahead, played through `session`
// (the window's Ctrl+Z and Ctrl+Y go to it). With `again`, a game the game
// itself ended (Esc in play, a fatal fall) is followed by an offer of another,
// a game of its own. `ended` hears of each as it ends, before another is
// offered; the outcome is the last game's.
RunOutcome PlayInWindow(Window& window, RunSession& session, bool again, TypedAhead typedAhead,
                        const std::function<void(const RunOutcome& outcome)>& ended);

// `run` watched in the window as `watching` has it, through `session`, until
// the player closes the window or takes the game over; taken over, the game
// goes on as the player's, `ended` hears of it as it ends, and the outcome is
// its own.
RunOutcome WatchInWindow(Window& window, RunSession& session, const TypedAhead& run, Watching& watching,
                         const std::function<void(const RunOutcome& outcome)>& ended);
