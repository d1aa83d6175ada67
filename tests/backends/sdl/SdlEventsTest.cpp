// SDL's key events and gamepad buttons, through the window's neutral events, to
// the key codes the game reads: by position for the keys the game knows, by the
// layout's letter for Ctrl+letter, and typed text as it is.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "backends/sdl/SdlEvents.h"
#include "window/KeyPlaces.h"
#include "window/WindowKeys.h"

namespace {

SDL_Event KeyDown(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = SDL_KEYDOWN;
    event.key.keysym.scancode = scancode;
    event.key.keysym.sym = sym;
    event.key.keysym.mod = mod;
    event.key.repeat = repeat;
    return event;
}

SDL_Event Typed(const char* text) {
    SDL_Event event{};
    event.type = SDL_TEXTINPUT;
    SDL_strlcpy(event.text.text, text, sizeof event.text.text);
    return event;
}

SDL_Event Button(SDL_GameControllerButton button) {
    SDL_Event event{};
    event.type = SDL_CONTROLLERBUTTONDOWN;
    event.cbutton.button = static_cast<Uint8>(button);
    return event;
}

// What the game reads of one batch of SDL's events, all the way through the window.
WindowInput Through(const std::vector<SDL_Event>& events, const KeyMap& keyMap = {}) {
    std::vector<WindowEvent> batch;
    for (const SDL_Event& event : events) {
        if (auto neutral = ToWindowEvent(event)) batch.push_back(*neutral);
    }
    return MapWindowEvents(batch, keyMap);
}

struct ChainCase {
    const char* name;
    std::vector<SDL_Event> events;
    std::vector<KeyText> keys;
    bool toggleFullScreen = false;
    int screenshots = 0;
    std::vector<RunnerKey> runnerKeys = {};
};

void ExpectThrough(const std::vector<ChainCase>& cases) {
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowInput input = Through(c.events);
        EXPECT_EQ(input.keys, c.keys);
        EXPECT_EQ(input.toggleFullScreen, c.toggleFullScreen);
        EXPECT_EQ(input.screenshots, c.screenshots);
        EXPECT_EQ(input.runnerKeys, c.runnerKeys);
    }
}

// The codes below are the PC keyboard's, as the game reads them: an extended key
// is character 0 and then the key's scan code.
TEST(SdlKeysToGameKeys, KeysByPositionWhateverTheLayoutPutsOnThem) {
    // The keycode says nothing here: a layout may put anything on these keys.
    ExpectThrough({
        {"Up", {KeyDown(SDL_SCANCODE_UP, SDLK_UNKNOWN)}, {ExtendedKey(72)}},
        {"Down", {KeyDown(SDL_SCANCODE_DOWN, SDLK_UNKNOWN)}, {ExtendedKey(80)}},
        {"Left", {KeyDown(SDL_SCANCODE_LEFT, SDLK_UNKNOWN)}, {ExtendedKey(75)}},
        {"Right", {KeyDown(SDL_SCANCODE_RIGHT, SDLK_UNKNOWN)}, {ExtendedKey(77)}},
        {"Page Up", {KeyDown(SDL_SCANCODE_PAGEUP, SDLK_UNKNOWN)}, {ExtendedKey(73)}},
        {"Page Down", {KeyDown(SDL_SCANCODE_PAGEDOWN, SDLK_UNKNOWN)}, {ExtendedKey(81)}},
        {"Home", {KeyDown(SDL_SCANCODE_HOME, SDLK_UNKNOWN)}, {ExtendedKey(71)}},
        {"End", {KeyDown(SDL_SCANCODE_END, SDLK_UNKNOWN)}, {ExtendedKey(79)}},
        {"Insert", {KeyDown(SDL_SCANCODE_INSERT, SDLK_UNKNOWN)}, {ExtendedKey(82)}},
        {"Delete", {KeyDown(SDL_SCANCODE_DELETE, SDLK_UNKNOWN)}, {ExtendedKey(83)}},
        {"F1, the menu's", {KeyDown(SDL_SCANCODE_F1, SDLK_UNKNOWN)}, {}},
        {"F10", {KeyDown(SDL_SCANCODE_F10, SDLK_UNKNOWN)}, {ExtendedKey(68)}},
        {"F11", {KeyDown(SDL_SCANCODE_F11, SDLK_UNKNOWN)}, {ExtendedKey(133)}},
        {"F12", {KeyDown(SDL_SCANCODE_F12, SDLK_UNKNOWN)}, {ExtendedKey(134)}},
        {"Esc", {KeyDown(SDL_SCANCODE_ESCAPE, SDLK_UNKNOWN)}, {OrdinaryKey(27)}},
        {"Enter", {KeyDown(SDL_SCANCODE_RETURN, SDLK_UNKNOWN)}, {OrdinaryKey(13)}},
        {"keypad Enter", {KeyDown(SDL_SCANCODE_KP_ENTER, SDLK_UNKNOWN)}, {OrdinaryKey(13)}},
        {"Backspace", {KeyDown(SDL_SCANCODE_BACKSPACE, SDLK_UNKNOWN)}, {OrdinaryKey(8)}},
        {"Tab", {KeyDown(SDL_SCANCODE_TAB, SDLK_UNKNOWN)}, {OrdinaryKey(9)}},
        {"Ctrl+Left", {KeyDown(SDL_SCANCODE_LEFT, SDLK_LEFT, KMOD_LCTRL)}, {ExtendedKey(75)}},
        {"held Right",
         {KeyDown(SDL_SCANCODE_RIGHT, SDLK_RIGHT), KeyDown(SDL_SCANCODE_RIGHT, SDLK_RIGHT, KMOD_NONE, 1)},
         {ExtendedKey(77), ExtendedKey(77)}},
    });
}

TEST(SdlKeysToGameKeys, TheKeypadMovesWithNumLockOffAndTypesWithItOn) {
    // SDL gives the keypad the same scan code either way; only the text that
    // follows the press tells that Num Lock is on.
    ExpectThrough({
        {"8, off", {KeyDown(SDL_SCANCODE_KP_8, SDLK_KP_8)}, {ExtendedKey(72)}},
        {"2, off", {KeyDown(SDL_SCANCODE_KP_2, SDLK_KP_2)}, {ExtendedKey(80)}},
        {"4, off", {KeyDown(SDL_SCANCODE_KP_4, SDLK_KP_4)}, {ExtendedKey(75)}},
        {"6, off", {KeyDown(SDL_SCANCODE_KP_6, SDLK_KP_6)}, {ExtendedKey(77)}},
        {"9, off", {KeyDown(SDL_SCANCODE_KP_9, SDLK_KP_9)}, {ExtendedKey(73)}},
        {"3, off", {KeyDown(SDL_SCANCODE_KP_3, SDLK_KP_3)}, {ExtendedKey(81)}},
        {"7, off", {KeyDown(SDL_SCANCODE_KP_7, SDLK_KP_7)}, {ExtendedKey(71)}},
        {"1, off", {KeyDown(SDL_SCANCODE_KP_1, SDLK_KP_1)}, {ExtendedKey(79)}},
        {"0, off", {KeyDown(SDL_SCANCODE_KP_0, SDLK_KP_0)}, {ExtendedKey(82)}},
        {"period, off", {KeyDown(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD)}, {ExtendedKey(83)}},
        {"5, off", {KeyDown(SDL_SCANCODE_KP_5, SDLK_KP_5)}, {}},
        {"8, on", {KeyDown(SDL_SCANCODE_KP_8, SDLK_KP_8), Typed("8")}, {OrdinaryKey('8')}},
        {"5, on", {KeyDown(SDL_SCANCODE_KP_5, SDLK_KP_5), Typed("5")}, {OrdinaryKey('5')}},
        {"0, on", {KeyDown(SDL_SCANCODE_KP_0, SDLK_KP_0), Typed("0")}, {OrdinaryKey('0')}},
        {"period, on", {KeyDown(SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD), Typed(".")}, {OrdinaryKey('.')}},
        {"6 off, then a letter",
         {KeyDown(SDL_SCANCODE_KP_6, SDLK_KP_6), KeyDown(SDL_SCANCODE_A, SDLK_a), Typed("a")},
         {ExtendedKey(77), OrdinaryKey('a')}},
    });
}

TEST(SdlKeysToGameKeys, TypedKeysCtrlLettersAndTheWindowsOwnKeys) {
    ExpectThrough({
        {"p", {KeyDown(SDL_SCANCODE_P, SDLK_p), Typed("p")}, {OrdinaryKey('p')}},
        {"Shift+P, the down arrow's code",
         {KeyDown(SDL_SCANCODE_P, SDLK_p, KMOD_LSHIFT), Typed("P")},
         {OrdinaryKey(80)}},
        {"Space", {KeyDown(SDL_SCANCODE_SPACE, SDLK_SPACE), Typed(" ")}, {OrdinaryKey(32)}},
        {"a digit", {KeyDown(SDL_SCANCODE_1, SDLK_1), Typed("1")}, {OrdinaryKey('1')}},
        // By the layout's letter: the key in the QWERTY "Y" place is Z on a German layout.
        {"Ctrl+X, German", {KeyDown(SDL_SCANCODE_X, SDLK_x, KMOD_LCTRL)}, {OrdinaryKey(24)}},
        {"Ctrl+A", {KeyDown(SDL_SCANCODE_A, SDLK_a, KMOD_RCTRL)}, {OrdinaryKey(1)}},
        {"Ctrl+Alt, AltGr's character",
         {KeyDown(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_LALT), Typed("@")},
         {OrdinaryKey('@')}},
        {"Alt+Enter", {KeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LALT)}, {}, true},
        {"Alt+Enter held",
         {KeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT),
          KeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT, 1)},
         {},
         true},
        {"Alt+keypad Enter", {KeyDown(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, KMOD_LALT)}, {}, true},
        {"Print Screen", {KeyDown(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN)}, {}, false, 1},
        {"Print Screen between arrows",
         {KeyDown(SDL_SCANCODE_UP, SDLK_UP), KeyDown(SDL_SCANCODE_PRINTSCREEN, SDLK_PRINTSCREEN),
          KeyDown(SDL_SCANCODE_DOWN, SDLK_DOWN)},
         {ExtendedKey(72), ExtendedKey(80)},
         false,
         1},
    });
}

// The key map's places are SDL's scan codes, so a key moved there is found by
// its place whatever the layout types on it.
TEST(SdlKeysToGameKeys, TheKeyMapFindsItsPlacesByScanCode) {
    const std::pair<const char*, SDL_Scancode> places[] = {
        {"A", SDL_SCANCODE_A},
        {"Z", SDL_SCANCODE_Z},
        {"1", SDL_SCANCODE_1},
        {"0", SDL_SCANCODE_0},
        {"Esc", SDL_SCANCODE_ESCAPE},
        {"Space", SDL_SCANCODE_SPACE},
        {"Equals", SDL_SCANCODE_EQUALS},
        {"Backslash", SDL_SCANCODE_BACKSLASH},
        {"Semicolon", SDL_SCANCODE_SEMICOLON},
        {"Grave", SDL_SCANCODE_GRAVE},
        {"Slash", SDL_SCANCODE_SLASH},
        {"F2", SDL_SCANCODE_F2},
        {"F12", SDL_SCANCODE_F12},
        {"Ins", SDL_SCANCODE_INSERT},
        {"PgDn", SDL_SCANCODE_PAGEDOWN},
        {"Right", SDL_SCANCODE_RIGHT},
        {"Up", SDL_SCANCODE_UP},
        {"KeypadDivide", SDL_SCANCODE_KP_DIVIDE},
        {"KeypadEnter", SDL_SCANCODE_KP_ENTER},
        {"Keypad1", SDL_SCANCODE_KP_1},
        {"Keypad0", SDL_SCANCODE_KP_0},
        {"KeypadPeriod", SDL_SCANCODE_KP_PERIOD},
        {"NonUSBackslash", SDL_SCANCODE_NONUSBACKSLASH},
    };
    for (const auto& [name, scancode] : places) {
        const KeyMap map{{PlaceNamed(name), OrdinaryKey('P')}};
        EXPECT_EQ(Through({KeyDown(scancode, SDLK_UNKNOWN), Typed("x")}, map).keys, std::vector<KeyText>{"P"}) << name;
    }
    // A French layout types a on the key in the QWERTY "Q" place; moved there,
    // Right is typed instead, and the arrow still types it.
    const KeyMap map{{PlaceNamed("Q"), ExtendedKey(77)}};
    EXPECT_EQ(Through({KeyDown(SDL_SCANCODE_Q, SDLK_a), Typed("a"), KeyDown(SDL_SCANCODE_RIGHT, SDLK_RIGHT),
                       KeyDown(SDL_SCANCODE_A, SDLK_q), Typed("q")},
                      map)
                  .keys,
              (std::vector<KeyText>{ExtendedKey(77), ExtendedKey(77), OrdinaryKey('q')}));
}

TEST(SdlKeysToGameKeys, TheRunnersKeysByTheLayoutsCharacters) {
    using enum RunnerKey;
    // clang-format off
    ExpectThrough({
        // The key in the QWERTY "Y" place is Z on a German layout, and the one in the "Z" place Y.
        {"Ctrl+Z and Ctrl+Y, German",
         {KeyDown(SDL_SCANCODE_Y, SDLK_z, KMOD_LCTRL), KeyDown(SDL_SCANCODE_Z, SDLK_y, KMOD_RCTRL)},
         {}, false, 0, {TakeBack, Redo}},
        {"Pause, and Ctrl+P",
         {KeyDown(SDL_SCANCODE_PAUSE, SDLK_PAUSE), KeyDown(SDL_SCANCODE_P, SDLK_p, KMOD_LCTRL)},
         {}, false, 0, {Pause, Pause}},
        // Ctrl leaves these characters as they are, so X types them as well.
        {"Ctrl+. Ctrl+- Ctrl+=",
         {KeyDown(SDL_SCANCODE_PERIOD, SDLK_PERIOD, KMOD_LCTRL), Typed("."),
          KeyDown(SDL_SCANCODE_MINUS, SDLK_MINUS, KMOD_LCTRL), Typed("-"),
          KeyDown(SDL_SCANCODE_EQUALS, SDLK_EQUALS, KMOD_LCTRL | KMOD_LSHIFT), Typed("+")},
         {}, false, 0, {Step, Slower, Faster}},
        {"Ctrl and the keypad's - and +, or a German +",
         {KeyDown(SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS, KMOD_LCTRL), KeyDown(SDL_SCANCODE_KP_PLUS, SDLK_KP_PLUS, KMOD_LCTRL),
          KeyDown(SDL_SCANCODE_RIGHTBRACKET, SDLK_PLUS, KMOD_LCTRL), Typed("+")},
         {}, false, 0, {Slower, Faster, Faster}},
        // On a French layout the number row's 0 types à unshifted, SDL's key code
        // 0xE0: Ctrl+0 is by its place.
        {"Ctrl+0 by its place, and the keypad's",
         {KeyDown(SDL_SCANCODE_0, SDLK_0, KMOD_LCTRL), KeyDown(SDL_SCANCODE_0, 0xE0, KMOD_RCTRL),
          KeyDown(SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_LCTRL)},
         {}, false, 0, {NormalSpeed, NormalSpeed, NormalSpeed}},
        {"without Ctrl, the game's characters",
         {KeyDown(SDL_SCANCODE_PERIOD, SDLK_PERIOD), Typed("."), KeyDown(SDL_SCANCODE_KP_MINUS, SDLK_KP_MINUS),
          Typed("-")},
         {OrdinaryKey('.'), OrdinaryKey('-')}},
    });
    // clang-format on
}

TEST(SdlEvents, LettersByLayoutAndModifiers) {
    // The key in the QWERTY "Y" place types z on a German layout.
    const auto z = ToWindowEvent(KeyDown(SDL_SCANCODE_Y, SDLK_z, KMOD_LCTRL));
    ASSERT_TRUE(z);
    EXPECT_EQ(z->key, WindowKey::Letter);
    EXPECT_EQ(z->letter, 'z');
    EXPECT_TRUE(z->ctrl);
    EXPECT_FALSE(z->alt);

    const auto altEnter = ToWindowEvent(KeyDown(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_RALT, 1));
    ASSERT_TRUE(altEnter);
    EXPECT_TRUE(altEnter->alt);
    EXPECT_TRUE(altEnter->repeat);

    const auto digit = ToWindowEvent(KeyDown(SDL_SCANCODE_1, SDLK_1));
    ASSERT_TRUE(digit);
    EXPECT_EQ(digit->key, WindowKey::Other);
}

TEST(SdlEvents, TextAndOtherEvents) {
    const auto typed = ToWindowEvent(Typed("P"));
    ASSERT_TRUE(typed);
    EXPECT_EQ(typed->kind, WindowEvent::Kind::Text);
    EXPECT_EQ(typed->text, "P");

    SDL_Event up{};
    up.type = SDL_KEYUP;
    EXPECT_FALSE(ToWindowEvent(up));
    SDL_Event motion{};
    motion.type = SDL_MOUSEMOTION;
    EXPECT_FALSE(ToWindowEvent(motion));
}

TEST(SdlKeysToGameKeys, GamepadButtonsAsTheKeysTheyStandFor) {
    ExpectThrough({
        {"d-pad up", {Button(SDL_CONTROLLER_BUTTON_DPAD_UP)}, {ExtendedKey(72)}},
        {"d-pad down", {Button(SDL_CONTROLLER_BUTTON_DPAD_DOWN)}, {ExtendedKey(80)}},
        {"d-pad left", {Button(SDL_CONTROLLER_BUTTON_DPAD_LEFT)}, {ExtendedKey(75)}},
        {"d-pad right", {Button(SDL_CONTROLLER_BUTTON_DPAD_RIGHT)}, {ExtendedKey(77)}},
        {"B jumps", {Button(SDL_CONTROLLER_BUTTON_B)}, {ExtendedKey(72)}},
        {"X toggles the stance", {Button(SDL_CONTROLLER_BUTTON_X)}, {ExtendedKey(80)}},
        {"Y toggles the stance", {Button(SDL_CONTROLLER_BUTTON_Y)}, {ExtendedKey(80)}},
        {"A blasts", {Button(SDL_CONTROLLER_BUTTON_A)}, {OrdinaryKey(32)}},
        {"Start", {Button(SDL_CONTROLLER_BUTTON_START)}, {OrdinaryKey(13)}},
        {"Back", {Button(SDL_CONTROLLER_BUTTON_BACK)}, {OrdinaryKey(27)}},
        {"Guide", {Button(SDL_CONTROLLER_BUTTON_GUIDE)}, {}},
    });
}

TEST(SdlEvents, GamepadButtonsAsKeys) {
    // A is Space, which only ever comes as text.
    const auto a = ToWindowEvent(Button(SDL_CONTROLLER_BUTTON_A));
    ASSERT_TRUE(a);
    EXPECT_EQ(a->kind, WindowEvent::Kind::Text);
    EXPECT_EQ(a->text, " ");
    EXPECT_FALSE(ToWindowEvent(Button(SDL_CONTROLLER_BUTTON_GUIDE)));
    SDL_Event release = Button(SDL_CONTROLLER_BUTTON_B);
    release.type = SDL_CONTROLLERBUTTONUP;
    EXPECT_FALSE(ToWindowEvent(release));
}

}  // namespace
