#pragma once
// Gamepads, plugged in and out while the game runs. Their buttons become key
// events through ToWindowEvent; the left stick, leaned past a threshold, is the
// arrow key of that way, once per lean (window/GamepadKeys.h).
#include <SDL.h>

#include <map>
#include <memory>
#include <optional>

#include "window/WindowKeys.h"

class SdlGamepads {
public:
    // Opens and closes gamepads as they come and go; a stick's new lean gives its
    // arrow key. Other events are no business of this, and give nothing.
    std::optional<WindowEvent> Handle(const SDL_Event& event);

private:
    struct Close {
        void operator()(SDL_GameController* controller) const { SDL_GameControllerClose(controller); }
    };
    struct Pad {
        std::unique_ptr<SDL_GameController, Close> controller;
        int leanX = 0, leanY = 0;
    };
    std::map<SDL_JoystickID, Pad> pads_;
};
