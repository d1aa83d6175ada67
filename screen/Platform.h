#pragma once
// The runner's side of the services: which backend runs the game, the keys typed
// ahead, and what the run did.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "screen/Backend.h"
#include "screen/Keyboard.h"
#include "screen/Screen.h"

Screen& ActiveScreen();

// The backend that paces and feeds the game; headless until one is set.
void UseBackend(Backend* backend);

// Keys read before the live keyboard, in order, not subject to the buffer's limit.
void TypeAhead(std::vector<Key> keys);

// Every key the game has read, for --record.
const std::vector<Key>& KeysRead();

// Called each time the game is about to read a key, before it looks for one:
// `textScreen` when it waits for any key on a text screen. The game does not
// change between this moment and the key's arrival, so the runner takes its
// checks of the game here. None until set.
void ObserveKeyReads(std::function<void(bool textScreen)> observer);

// The sum of the counts of every Delay so far.
std::uint64_t DelayTotal();

// A fresh run: blank screen, no keys, no delays, no observer, headless.
void ResetPlatform();

// How a game played until it stopped: `ended` when the game itself ended it (Esc
// or a fatal fall) rather than its backend; `fault` what a refused screen
// operation said, empty otherwise.
struct RunOutcome {
    bool ended = false;
    std::string fault;
};
RunOutcome PlayUntilStopped(void (*play)());
