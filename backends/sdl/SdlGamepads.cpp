#include "backends/sdl/SdlGamepads.h"

#include <cstdlib>

namespace {

// Of the axis's 32767 either way.
constexpr int kLeanIn = 16000;
constexpr int kLeanOut = 8000;

std::optional<WindowEvent> Leaned(int before, int after, WindowKey negative, WindowKey positive) {
    if (after == before || after == 0) return std::nullopt;
    WindowEvent down;
    down.key = after < 0 ? negative : positive;
    return down;
}

}  // namespace

int StickLean(int lean, Sint16 value) {
    const int push = value;
    if (push <= -kLeanIn) return -1;
    if (push >= kLeanIn) return 1;
    return std::abs(push) < kLeanOut ? 0 : lean;
}

std::optional<WindowEvent> SdlGamepads::Handle(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // Added comes with a device index, the rest with the joystick's instance id.
        if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            pads_[id].controller.reset(controller);
        }
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        pads_.erase(event.cdevice.which);
    } else if (event.type == SDL_CONTROLLERAXISMOTION) {
        const auto pad = pads_.find(event.caxis.which);
        if (pad == pads_.end()) return std::nullopt;
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
            const int before = pad->second.leanX;
            pad->second.leanX = StickLean(before, event.caxis.value);
            return Leaned(before, pad->second.leanX, WindowKey::Left, WindowKey::Right);
        }
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
            const int before = pad->second.leanY;
            pad->second.leanY = StickLean(before, event.caxis.value);
            return Leaned(before, pad->second.leanY, WindowKey::Up, WindowKey::Down);
        }
    }
    return std::nullopt;
}
