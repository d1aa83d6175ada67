/*
 * Translates single SDL events into the window layer's own, with no state kept between calls, so
 * events can be handed over in any order. Keys and gamepad buttons are looked up in two constant
 * tables, and a key the first table lacks is then judged by the character its layout gives it.
 * Pointer events go through a separate function and stay in window points, which
 * SdlDisplay::InPixels turns into pixels. An event neither function knows comes back as nullopt.
 */
#include "backends/sdl/SdlEvents.h"

#include "window/GamepadKeys.h"

namespace {

struct ScancodeKey {
    SDL_Scancode scancode;
    WindowKey key;
};

// By position: the keypad keys report the same scancode whatever Num Lock says.
constexpr ScancodeKey kScancodeKeys[] = {
    {SDL_SCANCODE_UP, WindowKey::Up},
    {SDL_SCANCODE_DOWN, WindowKey::Down},
    {SDL_SCANCODE_LEFT, WindowKey::Left},
    {SDL_SCANCODE_RIGHT, WindowKey::Right},
    {SDL_SCANCODE_PAGEUP, WindowKey::PageUp},
    {SDL_SCANCODE_PAGEDOWN, WindowKey::PageDown},
    {SDL_SCANCODE_HOME, WindowKey::Home},
    {SDL_SCANCODE_END, WindowKey::End},
    {SDL_SCANCODE_INSERT, WindowKey::Insert},
    {SDL_SCANCODE_DELETE, WindowKey::Delete},
    {SDL_SCANCODE_F1, WindowKey::F1},
    {SDL_SCANCODE_F2, WindowKey::F2},
    {SDL_SCANCODE_F3, WindowKey::F3},
    {SDL_SCANCODE_F4, WindowKey::F4},
    {SDL_SCANCODE_F5, WindowKey::F5},
    {SDL_SCANCODE_F6, WindowKey::F6},
    {SDL_SCANCODE_F7, WindowKey::F7},
    {SDL_SCANCODE_F8, WindowKey::F8},
    {SDL_SCANCODE_F9, WindowKey::F9},
    {SDL_SCANCODE_F10, WindowKey::F10},
    {SDL_SCANCODE_F11, WindowKey::F11},
    {SDL_SCANCODE_F12, WindowKey::F12},
    {SDL_SCANCODE_ESCAPE, WindowKey::Escape},
    {SDL_SCANCODE_RETURN, WindowKey::Enter},
    {SDL_SCANCODE_KP_ENTER, WindowKey::Enter},
    {SDL_SCANCODE_BACKSPACE, WindowKey::Backspace},
    {SDL_SCANCODE_TAB, WindowKey::Tab},
    {SDL_SCANCODE_KP_0, WindowKey::Keypad0},
    {SDL_SCANCODE_KP_1, WindowKey::Keypad1},
    {SDL_SCANCODE_KP_2, WindowKey::Keypad2},
    {SDL_SCANCODE_KP_3, WindowKey::Keypad3},
    {SDL_SCANCODE_KP_4, WindowKey::Keypad4},
    {SDL_SCANCODE_KP_6, WindowKey::Keypad6},
    {SDL_SCANCODE_KP_7, WindowKey::Keypad7},
    {SDL_SCANCODE_KP_8, WindowKey::Keypad8},
    {SDL_SCANCODE_KP_9, WindowKey::Keypad9},
    {SDL_SCANCODE_KP_PERIOD, WindowKey::KeypadPeriod},
    {SDL_SCANCODE_PRINTSCREEN, WindowKey::PrintScreen},
    {SDL_SCANCODE_PAUSE, WindowKey::Pause},
    {SDL_SCANCODE_KP_MINUS, WindowKey::Minus},
    {SDL_SCANCODE_KP_PLUS, WindowKey::Equals},
    {SDL_SCANCODE_0, WindowKey::Zero},
};

struct PadButtonOf {
    SDL_GameControllerButton button;
    PadButton pad;
};

// Buttons left out here, such as the shoulders and stick clicks, make ButtonDown return nullopt.
constexpr PadButtonOf kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_A, PadButton::A},
    {SDL_CONTROLLER_BUTTON_B, PadButton::B},
    {SDL_CONTROLLER_BUTTON_X, PadButton::X},
    {SDL_CONTROLLER_BUTTON_Y, PadButton::Y},
    {SDL_CONTROLLER_BUTTON_BACK, PadButton::Back},
    {SDL_CONTROLLER_BUTTON_START, PadButton::Start},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, PadButton::DpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, PadButton::DpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, PadButton::DpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, PadButton::DpadRight},
};

// The table is searched before the layout's character is looked at, so a listed key keeps its
// meaning on every layout: the 0 of the top row is Zero even where the layout puts a letter there.
// A key that matches nothing is still returned, with its place and modifiers set and its key left
// at the default.
WindowEvent KeyDown(const SDL_KeyboardEvent& event) {
    WindowEvent down;
    // The mask holds both the left and right key's bits, so either one counts.
    down.ctrl = (event.keysym.mod & KMOD_CTRL) != 0;
    down.alt = (event.keysym.mod & KMOD_ALT) != 0;
    down.repeat = event.repeat != 0;
    // SDL's scan codes are the places' USB usages.
    down.place = event.keysym.scancode;
    for (const ScancodeKey& entry : kScancodeKeys) {
        if (entry.scancode == event.keysym.scancode) {
            down.key = entry.key;
            return down;
        }
    }
    // Letters and the runner's characters by what the layout puts on the key,
    // so Ctrl+Z is Ctrl+Z on a German one.
    const SDL_Keycode sym = event.keysym.sym;
    // SDL's letter keycodes are the lowercase ASCII codes, and Shift does not alter them. The key
    // right of T on a German keyboard has place 28 but sym 122, so letter becomes 'z'.
    if (sym >= SDLK_a && sym <= SDLK_z) {
        down.key = WindowKey::Letter;
        down.letter = static_cast<char>(sym);
    }
    switch (sym) {
        case SDLK_PERIOD: down.key = WindowKey::Period; break;
        case SDLK_MINUS: down.key = WindowKey::Minus; break;
        // Some layouts have plus on a key of its own, others share it with equals; both give the
        // same key.
        case SDLK_EQUALS:
        case SDLK_PLUS: down.key = WindowKey::Equals; break;
        default: break;
    }
    return down;
}

std::optional<WindowEvent> ButtonDown(const SDL_ControllerButtonEvent& event) {
    for (const PadButtonOf& entry : kPadButtons) {
        if (entry.button == event.button) return PadButtonEvent(entry.pad);
    }
    return std::nullopt;
}

}  // namespace

std::optional<WindowEvent> ToWindowEvent(const SDL_Event& event) {
    if (event.type == SDL_KEYDOWN) return KeyDown(event.key);
    if (event.type == SDL_CONTROLLERBUTTONDOWN) return ButtonDown(event.cbutton);
    // With text input started, a typed character brings this event besides its SDL_KEYDOWN, so one
    // press can yield both a key and a text event.
    if (event.type == SDL_TEXTINPUT) {
        WindowEvent text;
        text.kind = WindowEvent::Kind::Text;
        text.text = event.text.text;
        return text;
    }
    return std::nullopt;
}

std::optional<PointerEvent> ToPointerEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION: return PointerEvent{PointerEvent::Kind::Move, event.motion.x, event.motion.y};
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            // Other buttons are dropped on press and release alike, so no Release arrives from a
            // button whose Press was withheld.
            if (event.button.button != SDL_BUTTON_LEFT) return std::nullopt;
            return PointerEvent{
                event.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Press : PointerEvent::Kind::Release,
                event.button.x, event.button.y};
        case SDL_WINDOWEVENT:
            if (event.window.event != SDL_WINDOWEVENT_LEAVE) return std::nullopt;
            // SDL gives no position with a leave, so only the kind is filled in.
            return PointerEvent{PointerEvent::Kind::Leave};
        default: return std::nullopt;
    }
}
