#pragma once
// The runner of the page: plays the game in the canvas, with the keys of a shared
// link typed ahead, and a new game whenever the player asks for one.
#include "runs/RunSession.h"

// Never returns: between games it sleeps until the page asks for the next.
[[noreturn]] void RunInPage(const SessionGame& game);
