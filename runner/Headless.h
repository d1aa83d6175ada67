#pragma once
// The headless backend: no window and no waits. The script is the keyboard, and
// the run stops when the game wants a key and the script has none left, at a
// stop signal, or when asked to, between two of the game's steps.
#include "runner/StopSignals.h"
#include "screen/Backend.h"

class Headless final : public Backend {
public:
    void PumpEvents(KeyBuffer&) override { StopIfAsked(); }
    void Pause(double) override { StopIfAsked(); }
    void AwaitInput(KeyBuffer&) override { throw RunStop{false}; }

    // The run stops at the game's next step.
    void Stop() { stopping_ = true; }

private:
    void StopIfAsked() const {
        if (stopping_ || StopRequested()) throw RunStop{false};
    }

    bool stopping_ = false;
};
