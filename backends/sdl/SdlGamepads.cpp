/*
 * Keeps the open gamepads by instance id and turns left stick motion into arrow keys. Each pad
 * remembers its last lean per axis, since an event comes from comparing the old lean with the new.
 */
#include "backends/sdl/SdlGamepads.h"

#include "window/GamepadKeys.h"

namespace {

// The stick's full travel either way.
constexpr double kAxisTravel = 32768;

}  // namespace

std::optional<WindowEvent> SdlGamepads::Handle(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // Added comes with a device index, the rest with the joystick's instance id.
        if (SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which)) {
            const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
            // Opening a pad already held returns the same pointer with one more reference, which
            // the reset gives back by closing the old one.
            pads_[id].controller.reset(controller);
        }
    } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        pads_.erase(event.cdevice.which);
    } else if (event.type == SDL_CONTROLLERAXISMOTION) {
        const auto pad = pads_.find(event.caxis.which);
        if (pad == pads_.end()) return std::nullopt;
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX) {
            const int before = pad->second.leanX;
            // The axis runs from -32768 to 32767, so 16384 becomes 0.5.
            pad->second.leanX = StickLean(before, event.caxis.value / kAxisTravel);
            return LeanEvent(before, pad->second.leanX, WindowKey::Left, WindowKey::Right);
        }
        // SDL's vertical axis grows downwards, so negative is Up.
        if (event.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY) {
            const int before = pad->second.leanY;
            pad->second.leanY = StickLean(before, event.caxis.value / kAxisTravel);
            return LeanEvent(before, pad->second.leanY, WindowKey::Up, WindowKey::Down);
        }
    }
    return std::nullopt;
}
