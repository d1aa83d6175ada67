#pragma once
// The runner of the page: plays the game in the canvas, with the keys of a shared
// link typed ahead, and a new game whenever the player asks for one.
#include "runs/GameCheck.h"

struct PageGame {
    void (*play)();          // runs until the program ends
    StateFields (*state)();  // the game's variables
    void (*reset)();         // back to the state of a fresh start
};

// Never returns: between games it sleeps until the page asks for the next.
[[noreturn]] void RunInPage(const PageGame& game);
