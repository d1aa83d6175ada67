// SDL's key events as the window's neutral events: by position for the keys the
// game knows, by the layout's letter for Ctrl+letter, and typed text as it is.
#include <gtest/gtest.h>

#include <string>

#include "backends/sdl/SdlEvents.h"
#include "backends/sdl/SdlGamepads.h"

namespace {

// Builds a key press from a zeroed event. Scancode and keycode are given separately so that a test
// can make position and layout disagree.
SDL_Event KeyDown(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    return event;
}

struct ScancodeCase {
    SDL_Scancode scancode;
    WindowKey key;
};

TEST(SdlEvents, KeysByPosition) {
    // Different scancodes may share a key, as Return and the keypad's Enter do. Keypad 5 and Space
    // give Other, which is still an event and not an empty result.
    const ScancodeCase cases[] = {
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
        {SDL_SCANCODE_F12, WindowKey::F12},
        {SDL_SCANCODE_ESCAPE, WindowKey::Escape},
        {SDL_SCANCODE_RETURN, WindowKey::Enter},
        {SDL_SCANCODE_KP_ENTER, WindowKey::Enter},
        {SDL_SCANCODE_BACKSPACE, WindowKey::Backspace},
        {SDL_SCANCODE_TAB, WindowKey::Tab},
        {SDL_SCANCODE_KP_8, WindowKey::Keypad8},
        {SDL_SCANCODE_KP_0, WindowKey::Keypad0},
        {SDL_SCANCODE_KP_PERIOD, WindowKey::KeypadPeriod},
        {SDL_SCANCODE_KP_5, WindowKey::Other},
        {SDL_SCANCODE_SPACE, WindowKey::Other},
        {SDL_SCANCODE_PRINTSCREEN, WindowKey::PrintScreen},
    };
    for (const ScancodeCase& c : cases) {
        // The keycode says nothing here: a layout may put anything on these keys.
        const auto event = ToWindowEvent(KeyDown(c.scancode, SDLK_UNKNOWN));
        // ASSERT rather than EXPECT, as the lines after it dereference the optional, which must
        // not be done when it is empty.
        ASSERT_TRUE(event) << SDL_GetScancodeName(c.scancode);
        EXPECT_EQ(event->kind, WindowEvent::Kind::KeyDown);
        EXPECT_EQ(event->key, c.key) << SDL_GetScancodeName(c.scancode);
    }
}

TEST(SdlEvents, LettersByLayoutAndModifiers) {
    // The key in the QWERTY "Y" place types z on a German layout.
    const auto z = ToWindowEvent(KeyDown(SDL_SCANCODE_Y, SDLK_z, KMOD_LCTRL));
    ASSERT_TRUE(z);
    EXPECT_EQ(z->key, WindowKey::Letter);
    EXPECT_EQ(z->letter, 'z');
    EXPECT_TRUE(z->ctrl);
    EXPECT_FALSE(z->alt);

    // The right-hand Alt alone must set alt, and SDL's repeat count of 1 must come through as the
    // repeat flag.
    const auto altEnter = ToWindowEvent(KeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT, 1));
    ASSERT_TRUE(altEnter);
    EXPECT_TRUE(altEnter->alt);
    EXPECT_TRUE(altEnter->repeat);

    // A digit has a printable keycode too, yet it must not be reported as a Letter.
    const auto digit = ToWindowEvent(KeyDown(SDL_SCANCODE_1, SDLK_1));
    ASSERT_TRUE(digit);
    EXPECT_EQ(digit->key, WindowKey::Other);
}

TEST(SdlEvents, TextAndOtherEvents) {
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // The text field is a fixed array inside the event, so the copy is bounded by its size and
    // always terminated.
    SDL_strlcpy(text.text.text, "P", sizeof text.text.text);
    const auto typed = ToWindowEvent(text);
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->kind, WindowEvent::Kind::Text);
    EXPECT_EQ(typed->text, "P");

    // Key releases and mouse motion have no neutral event: the result is an empty optional.
    SDL_Event up{};
    up.type = SDL_KEYUP;
    EXPECT_FALSE(ToWindowEvent(up));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    EXPECT_FALSE(ToWindowEvent(motion));
}

TEST(SdlEvents, GamepadButtonsAsKeys) {
    struct Case {
        SDL_GameControllerButton button;
        WindowKey key;
    };
    // Several buttons may share a key: B doubles the pad's Up, while X and Y both double Down.
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, WindowKey::Up},     {SDL_CONTROLLER_BUTTON_DPAD_DOWN, WindowKey::Down},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, WindowKey::Left}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, WindowKey::Right},
        {SDL_CONTROLLER_BUTTON_B, WindowKey::Up},           {SDL_CONTROLLER_BUTTON_X, WindowKey::Down},
        {SDL_CONTROLLER_BUTTON_Y, WindowKey::Down},         {SDL_CONTROLLER_BUTTON_START, WindowKey::Enter},
        {SDL_CONTROLLER_BUTTON_BACK, WindowKey::Escape},
    };
    SDL_Event press{};
    press.type = SDL_CONTROLLERBUTTONDOWN;
    for (const Case& c : cases) {
        // The event stores the button as a Uint8, while SDL's enumeration is wider, hence the
        // cast.
        press.cbutton.button = static_cast<Uint8>(c.button);
        const auto event = ToWindowEvent(press);
        ASSERT_TRUE(event) << SDL_GameControllerGetStringForButton(c.button);
        EXPECT_EQ(event->kind, WindowEvent::Kind::KeyDown);
        EXPECT_EQ(event->key, c.key) << SDL_GameControllerGetStringForButton(c.button);
    }
    // A is Space, which only ever comes as text.
    press.cbutton.button = SDL_CONTROLLER_BUTTON_A;
    const auto a = ToWindowEvent(press);
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, WindowEvent::Kind::Text);
    EXPECT_EQ(a->text, " ");
    // Guide stands for no key, so even its press gives nothing.
    press.cbutton.button = SDL_CONTROLLER_BUTTON_GUIDE;
    EXPECT_FALSE(ToWindowEvent(press));
    SDL_Event release = press;
    release.type = SDL_CONTROLLERBUTTONUP;
    // B gives Up when pressed, so the empty result here comes from the event being a release and
    // not from an unknown button.
    release.cbutton.button = SDL_CONTROLLER_BUTTON_B;
    EXPECT_FALSE(ToWindowEvent(release));
}

// The new lean depends on the old one, so a stick resting near one threshold does not flicker.
// From the middle it takes 16000 to lean; once leaning, the same side holds down to 8000. A value
// of 12000 therefore gives 0 after 0, but 1 after 1.
TEST(StickLean, LeansPastTheThresholdAndLetsGoNearTheMiddle) {
    struct Case {
        int lean;
        Sint16 value;
        int expected;
    };
    // The pairs 15999 and 16000, and 8000 and 7999, pin both thresholds exactly. A lean of 1 with
    // -16000 goes straight to -1 without a stop at 0, and -32768 is tried because Sint16 has no
    // positive counterpart for it.
    const Case cases[] = {
        {0, 0, 0},       {0, 15999, 0},    {0, 16000, 1},  {0, -16000, -1}, {0, 32767, 1},
        {0, -32768, -1}, {1, 12000, 1},    {1, 8000, 1},   {1, 7999, 0},    {1, -7999, 0},
        {1, -16000, -1}, {-1, -12000, -1}, {-1, -7999, 0}, {-1, 32767, 1},  {0, 12000, 0},
    };
    for (const Case& c : cases) EXPECT_EQ(StickLean(c.lean, c.value), c.expected) << c.lean << " " << c.value;
}

}  // namespace
