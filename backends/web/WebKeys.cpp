#include "backends/web/WebKeys.h"

#include <string>

#include "window/GamepadKeys.h"

namespace {

struct CodeKey {
    std::string_view code;
    WindowKey key;
};

// By position: the keypad keys keep their code whatever Num Lock says.
constexpr CodeKey kCodeKeys[] = {
    {"ArrowUp", WindowKey::Up},
    {"ArrowDown", WindowKey::Down},
    {"ArrowLeft", WindowKey::Left},
    {"ArrowRight", WindowKey::Right},
    {"PageUp", WindowKey::PageUp},
    {"PageDown", WindowKey::PageDown},
    {"Home", WindowKey::Home},
    {"End", WindowKey::End},
    {"Insert", WindowKey::Insert},
    {"Delete", WindowKey::Delete},
    {"F1", WindowKey::F1},
    {"F2", WindowKey::F2},
    {"F3", WindowKey::F3},
    {"F4", WindowKey::F4},
    {"F5", WindowKey::F5},
    {"F6", WindowKey::F6},
    {"F7", WindowKey::F7},
    {"F8", WindowKey::F8},
    {"F9", WindowKey::F9},
    {"F10", WindowKey::F10},
    {"F11", WindowKey::F11},
    {"F12", WindowKey::F12},
    {"Escape", WindowKey::Escape},
    {"Enter", WindowKey::Enter},
    {"NumpadEnter", WindowKey::Enter},
    {"Backspace", WindowKey::Backspace},
    {"Tab", WindowKey::Tab},
    {"Numpad0", WindowKey::Keypad0},
    {"Numpad1", WindowKey::Keypad1},
    {"Numpad2", WindowKey::Keypad2},
    {"Numpad3", WindowKey::Keypad3},
    {"Numpad4", WindowKey::Keypad4},
    {"Numpad6", WindowKey::Keypad6},
    {"Numpad7", WindowKey::Keypad7},
    {"Numpad8", WindowKey::Keypad8},
    {"Numpad9", WindowKey::Keypad9},
    {"NumpadDecimal", WindowKey::KeypadPeriod},
    {"Pause", WindowKey::Pause},
    {"NumpadSubtract", WindowKey::Minus},
    {"NumpadAdd", WindowKey::Equals},
    {"Digit0", WindowKey::Zero},
};

// The runner's characters by what the layout puts on the key, as for letters.
constexpr CodeKey kCharacterKeys[] = {
    {".", WindowKey::Period},
    {"-", WindowKey::Minus},
    {"=", WindowKey::Equals},
    {"+", WindowKey::Equals},
};

// The length of the UTF-8 sequence that starts with `lead`.
std::size_t SequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if (lead >= 0xF0) return 4;
    if (lead >= 0xE0) return 3;
    return 2;
}

constexpr unsigned char kFirstPrintable = 0x20;
constexpr unsigned char kDelete = 0x7F;

// A key that types names one printable character; the others have longer names
// ("Enter", "Dead", "Process"), and the keypad's period with Num Lock off is
// "\0" in some browsers.
bool IsOneCharacter(std::string_view key) {
    if (key.empty()) return false;
    const auto lead = static_cast<unsigned char>(key[0]);
    return lead >= kFirstPrintable && lead != kDelete && SequenceLength(lead) == key.size();
}

// Ctrl alone and the system key make shortcuts, not text; Ctrl+Alt is AltGr on
// some systems, and what it types is text.
bool Types(const PageKeyDown& press) {
    if (press.meta) return false;
    if (press.ctrl && !press.alt && !press.altGraph) return false;
    return IsOneCharacter(press.key);
}

// Letters by what the layout puts on the key, so Ctrl+Z is Ctrl+Z on a German one.
char LayoutLetter(std::string_view key) {
    if (key.size() != 1) return 0;
    const char c = key[0];
    if (c >= 'a' && c <= 'z') return c;
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    return 0;
}

WindowEvent KeyDown(const PageKeyDown& press) {
    WindowEvent down;
    down.ctrl = press.ctrl;
    down.alt = press.alt;
    down.repeat = press.repeat;
    down.place = press.onScreen ? kNoPlace : PlaceOfCode(press.code);
    for (const CodeKey& entry : kCodeKeys) {
        if (entry.code == press.code) {
            down.key = entry.key;
            return down;
        }
    }
    if (const char letter = LayoutLetter(press.key)) {
        down.key = WindowKey::Letter;
        down.letter = letter;
    }
    for (const CodeKey& entry : kCharacterKeys) {
        if (entry.code == press.key) down.key = entry.key;
    }
    return down;
}

struct IndexButton {
    int index;
    PadButton button;
};

// The buttons' numbers in the browser's standard gamepad mapping.
constexpr IndexButton kPadButtons[] = {
    {0, PadButton::A},         {1, PadButton::B},          {2, PadButton::X},       {3, PadButton::Y},
    {8, PadButton::Back},      {9, PadButton::Start},      {12, PadButton::DpadUp}, {13, PadButton::DpadDown},
    {14, PadButton::DpadLeft}, {15, PadButton::DpadRight},
};

}  // namespace

std::optional<WindowEvent> PadButtonDown(int index) {
    for (const IndexButton& entry : kPadButtons) {
        if (entry.index == index) return PadButtonEvent(entry.button);
    }
    return std::nullopt;
}

std::vector<WindowEvent> ToWindowEvents(const PageKeyDown& press) {
    std::vector<WindowEvent> events{KeyDown(press)};
    if (Types(press)) {
        WindowEvent text;
        text.kind = WindowEvent::Kind::Text;
        text.text = std::string(press.key);
        events.push_back(text);
    }
    return events;
}
