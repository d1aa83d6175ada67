/*
 * Turns a pad's buttons and stick readings into the key events a keyboard would give. A button is
 * looked up in a table, while a stick axis takes two steps: StickLean reduces a reading to -1, 0
 * or 1, and LeanEvent compares that with the lean before. Nothing is stored here, so the caller
 * keeps each axis's lean between readings.
 */
#include "window/GamepadKeys.h"

#include <cmath>

namespace {

struct ButtonKey {
    PadButton button;
    WindowKey key;
};

// clang-format off
constexpr ButtonKey kButtonKeys[] = {
    {PadButton::DpadUp, WindowKey::Up},     {PadButton::DpadDown, WindowKey::Down},
    {PadButton::DpadLeft, WindowKey::Left}, {PadButton::DpadRight, WindowKey::Right},
    {PadButton::B, WindowKey::Up},          {PadButton::X, WindowKey::Down},
    {PadButton::Y, WindowKey::Down},        {PadButton::Start, WindowKey::Enter},
    {PadButton::Back, WindowKey::Escape},
};
// clang-format on

constexpr char kButtonAText = ' ';

// Of the stick's full travel either way.
constexpr double kLeanIn = 0.5;
constexpr double kLeanOut = 0.25;

}  // namespace

WindowEvent PadButtonEvent(PadButton button) {
    WindowEvent event;
    // Rests on PadButton's order: DpadLeft is 8, so its place is 1008, the one kPlaces names
    // PadLeft.
    event.place = kFirstPadPlace + static_cast<int>(button);
    if (button == PadButton::A) {
        event.kind = WindowEvent::Kind::Text;
        // Built by appending: GCC 12 warns falsely (-Wrestrict) on assigning a literal here.
        event.text.push_back(kButtonAText);
        return event;
    }
    for (const ButtonKey& entry : kButtonKeys) {
        if (entry.button == button) event.key = entry.key;
    }
    return event;
}

int StickLean(int lean, double push) {
    if (push <= -kLeanIn) return -1;
    if (push >= kLeanIn) return 1;
    // Between the two limits the earlier lean stands: 0.3 gives 0 from the middle, but 1 after a
    // push of 0.5.
    return std::abs(push) < kLeanOut ? 0 : lean;
}

std::optional<WindowEvent> LeanEvent(int before, int after, WindowKey negative, WindowKey positive) {
    // A swing straight from -1 to 1 is a new lean too, and gives the positive key once.
    if (after == before || after == 0) return std::nullopt;
    WindowEvent down;
    down.key = after < 0 ? negative : positive;
    return down;
}
