#pragma once
// What runs the game: the window or the headless runner. The game never sees
// this; it calls the services, which call the backend for time and keys.
#include <string>

#include "screen/Keyboard.h"

// Thrown to end the run: by EndProgram (ended = true), and by the backend when a
// headless script runs out or the window is closed (ended = false).
struct RunStop {
    bool ended;
};

class Backend {
public:
    virtual ~Backend() = default;
    // Moves key presses that have arrived into the buffer. May throw RunStop.
    virtual void PumpEvents(KeyBuffer& keys) = 0;
    // One Delay: `iterations` counted iterations, 1 µs each at the default speed.
    virtual void Pause(double iterations) = 0;
    // The game wants a key and none is waiting: show the screen and sleep until
    // something happens. Headless, the run stops here. May throw RunStop.
    virtual void AwaitInput(KeyBuffer& keys) = 0;
    // The game waits for any key on a text screen and the next key is typed
    // ahead: a window keeps the screen up a while first, so that a replay can be
    // watched, until a key comes from the keyboard. The keys and their order stay
    // the same. May throw RunStop.
    virtual void LingerOnTextScreen() {}
    // A few words about the run, in ASCII, for the player to see while the game
    // plays on; a window shows them in its title.
    virtual void ShowNote(const std::string& /*note*/) {}
};

// No window and no waits; the run stops when the game wants a key and has none.
class HeadlessBackend final : public Backend {
public:
    void PumpEvents(KeyBuffer&) override {}
    void Pause(double) override {}
    void AwaitInput(KeyBuffer&) override { throw RunStop{false}; }
};
