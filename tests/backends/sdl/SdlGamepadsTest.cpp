// A gamepad in the real window backend, through SDL's virtual joystick: each
// button gives the same key as its keyboard twin, through the same key buffer.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "backends/sdl/SdlWindow.h"
#include "screen/Keyboard.h"

namespace {

// Opens the real window on SDL's dummy video, attaches a virtual pad and checks which keys come
// out. A test changes the pad's state or pushes made-up keyboard events, then pumps the window and
// compares the key lists. stick_ is the test's own handle for moving the pad, while window_ hears
// it through SDL's events. State changes reach the window only when it is pumped, so each step
// pumps before the next one.
class Gamepad : public ::testing::Test {
protected:
    void SetUp() override {
        // No display needed: SDL's dummy video, and gamepads heard without focus,
        // which the dummy video never gives.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
        // The variables must be set before this call, as SDL picks its video driver when video
        // starts.
        Result<std::unique_ptr<Window>> opened = OpenSdlWindow({false, 1, std::nullopt, 1.0, {}, {}, {}}, screen_, {});
        ASSERT_TRUE(opened) << opened.error();
        window_ = std::move(*opened);
        Attach();
    }

    // Plugs in a pad the window has not seen; the window opens it as it comes.
    void Attach() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // Counts from the controller enums make joystick numbers equal controller numbers, so
        // Press and Lean can pass enum values straight through.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Zok Lad test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        ASSERT_TRUE(SDL_IsGameController(index));
        stick_ = SDL_JoystickOpen(index);
        ASSERT_NE(stick_, nullptr) << SDL_GetError();
        // This pump also delivers the pad's arrival, so the window knows the pad before any button
        // moves.
        EXPECT_EQ(Pump(), std::vector<KeyText>{});  // plugging it in types nothing
    }

    void TearDown() override {
        // Closed while SDL still runs. It is null if SetUp failed early or a replug test stopped
        // after unplugging.
        if (stick_) SDL_JoystickClose(stick_);
        window_.reset();
    }

    std::vector<KeyText> Pump() {
        // A fresh buffer each time, so the result holds only what the events pending now produce.
        KeyBuffer buffer;
        window_->PumpEvents(buffer);
        std::vector<KeyText> keys;
        while (!buffer.Empty()) keys.push_back(buffer.Pop());
        return keys;
    }

    std::vector<KeyText> Press(SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(stick_, button, SDL_PRESSED);
        // SDL reads a virtual button's state when it updates; set and released without a pump
        // between, the press would go unseen.
        const std::vector<KeyText> keys = Pump();
        SDL_JoystickSetVirtualButton(stick_, button, SDL_RELEASED);
        EXPECT_EQ(Pump(), std::vector<KeyText>{}) << "releasing " << SDL_GameControllerGetStringForButton(button);
        return keys;
    }

    std::vector<KeyText> Lean(SDL_GameControllerAxis axis, Sint16 value) {
        // The axis keeps this value until the next call, so successive leans build on each other.
        SDL_JoystickSetVirtualAxis(stick_, axis, value);
        return Pump();
    }

    // The key as the keyboard gives it: a key press, and for a printable key its text.
    std::vector<KeyText> Type(SDL_Scancode scancode, const char* text = nullptr) {
        SDL_Event down{};
        down.type = SDL_KEYDOWN;
        down.key.keysym.scancode = scancode;
        down.key.keysym.sym = SDL_GetKeyFromScancode(scancode);
        SDL_PushEvent(&down);
        if (text) {
            SDL_Event typed{};
            typed.type = SDL_TEXTINPUT;
            SDL_strlcpy(typed.text.text, text, sizeof typed.text.text);
            SDL_PushEvent(&typed);
        }
        // Both events go through one pump because together they make one key: Space with " " must
        // give a single entry.
        return Pump();
    }

    Screen screen_;
    std::unique_ptr<Window> window_;
    SDL_Joystick* stick_ = nullptr;
};

TEST_F(Gamepad, EachButtonIsItsKeyboardTwin) {
    struct Case {
        SDL_GameControllerButton button;
        SDL_Scancode twin;
        const char* twinText;
    };
    const Case cases[] = {
        {SDL_CONTROLLER_BUTTON_DPAD_UP, SDL_SCANCODE_UP, nullptr},
        {SDL_CONTROLLER_BUTTON_DPAD_DOWN, SDL_SCANCODE_DOWN, nullptr},
        {SDL_CONTROLLER_BUTTON_DPAD_LEFT, SDL_SCANCODE_LEFT, nullptr},
        {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, SDL_SCANCODE_RIGHT, nullptr},
        {SDL_CONTROLLER_BUTTON_A, SDL_SCANCODE_SPACE, " "},
        {SDL_CONTROLLER_BUTTON_B, SDL_SCANCODE_UP, nullptr},
        {SDL_CONTROLLER_BUTTON_X, SDL_SCANCODE_DOWN, nullptr},
        {SDL_CONTROLLER_BUTTON_Y, SDL_SCANCODE_DOWN, nullptr},
        {SDL_CONTROLLER_BUTTON_START, SDL_SCANCODE_RETURN, nullptr},
        {SDL_CONTROLLER_BUTTON_BACK, SDL_SCANCODE_ESCAPE, nullptr},
    };
    for (const Case& c : cases) {
        const char* name = SDL_GameControllerGetStringForButton(c.button);
        const std::vector<KeyText> twin = Type(c.twin, c.twinText);
        // Without this, a twin that typed nothing would match a button that does nothing.
        ASSERT_EQ(twin.size(), 1u) << name;
        EXPECT_EQ(Press(c.button), twin) << name;
    }
    // The shoulder buttons stand for nothing.
    EXPECT_EQ(Press(SDL_CONTROLLER_BUTTON_LEFTSHOULDER), std::vector<KeyText>{});
}

TEST_F(Gamepad, TheLeftStickIsTheArrowsOncePerLean) {
    const std::vector<KeyText> left = Type(SDL_SCANCODE_LEFT), right = Type(SDL_SCANCODE_RIGHT);
    const std::vector<KeyText> up = Type(SDL_SCANCODE_UP), down = Type(SDL_SCANCODE_DOWN);
    EXPECT_EQ(Lean(SDL_CONTROLLER_AXIS_LEFTX, -32768), left);
    // -20000 is about 61% of full travel, so easing back from -32768 this far is the same lean.
    EXPECT_EQ(Lean(SDL_CONTROLLER_AXIS_LEFTX, -20000), std::vector<KeyText>{});  // still leaning
    EXPECT_EQ(Lean(SDL_CONTROLLER_AXIS_LEFTX, 0), std::vector<KeyText>{});
    EXPECT_EQ(Lean(SDL_CONTROLLER_AXIS_LEFTX, 32767), right);
    EXPECT_EQ(Lean(SDL_CONTROLLER_AXIS_LEFTX, 0), std::vector<KeyText>{});
    EXPECT_EQ(Lean(SDL_CONTROLLER_AXIS_LEFTY, -32768), up);
    EXPECT_EQ(Lean(SDL_CONTROLLER_AXIS_LEFTY, 32767), down);  // straight through to the other side
    // The left stick is still held fully down here, so this also shows that it does not repeat.
    EXPECT_EQ(Lean(SDL_CONTROLLER_AXIS_RIGHTX, 32767), std::vector<KeyText>{});
}

TEST_F(Gamepad, PluggedOutAndInAgainItStillPlays) {
    SDL_JoystickClose(stick_);
    // Keeps TearDown from closing the handle twice should a check fail before Attach sets a new
    // one.
    stick_ = nullptr;
    // Index 0 is a device index, right only while the test pad is the first joystick SDL lists.
    ASSERT_EQ(SDL_JoystickDetachVirtual(0), 0) << SDL_GetError();
    EXPECT_EQ(Pump(), std::vector<KeyText>{});
    Attach();
    EXPECT_EQ(Press(SDL_CONTROLLER_BUTTON_A), std::vector<KeyText>{" "});
}

}  // namespace
