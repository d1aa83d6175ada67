#include "WindowKeys.h"

#include <optional>

namespace {

struct KeyCode {
    WindowKey key;
    int code;
};

constexpr KeyCode kExtendedKeys[] = {
    {WindowKey::Up, 72},     {WindowKey::Down, 80},     {WindowKey::Left, 75},  {WindowKey::Right, 77},
    {WindowKey::PageUp, 73}, {WindowKey::PageDown, 81}, {WindowKey::Home, 71},  {WindowKey::End, 79},
    {WindowKey::Insert, 82}, {WindowKey::Delete, 83},   {WindowKey::F1, 59},    {WindowKey::F2, 60},
    {WindowKey::F3, 61},     {WindowKey::F4, 62},       {WindowKey::F5, 63},    {WindowKey::F6, 64},
    {WindowKey::F7, 65},     {WindowKey::F8, 66},       {WindowKey::F9, 67},    {WindowKey::F10, 68},
    {WindowKey::F11, 133},   {WindowKey::F12, 134},
};

// With Num Lock off the keypad keys are the page and arrow keys they are labelled with.
constexpr KeyCode kKeypadKeys[] = {
    {WindowKey::Keypad8, 72}, {WindowKey::Keypad2, 80}, {WindowKey::Keypad4, 75},
    {WindowKey::Keypad6, 77}, {WindowKey::Keypad9, 73}, {WindowKey::Keypad3, 81},
    {WindowKey::Keypad7, 71}, {WindowKey::Keypad1, 79}, {WindowKey::Keypad0, 82},
    {WindowKey::KeypadPeriod, 83},
};

constexpr KeyCode kControlKeys[] = {
    {WindowKey::Escape, 27},
    {WindowKey::Enter, 13},
    {WindowKey::Backspace, 8},
    {WindowKey::Tab, 9},
};

constexpr char kFirstPrintable = ' ';
constexpr char kLastPrintable = '~';

template <std::size_t N>
std::optional<int> Find(const KeyCode (&table)[N], WindowKey key) {
    for (const KeyCode& entry : table) {
        if (entry.key == key) return entry.code;
    }
    return std::nullopt;
}

// Every byte of a character outside ASCII has its top bit set, so skipping those
// bytes drops such characters whole.
void AddText(const std::string& text, std::vector<KeyText>& keys) {
    for (char c : text) {
        if (c >= kFirstPrintable && c <= kLastPrintable) keys.push_back(OrdinaryKey(c));
    }
}

bool IsText(const std::vector<WindowEvent>& batch, std::size_t index) {
    return index < batch.size() && batch[index].kind == WindowEvent::Kind::Text;
}

// Ctrl+Alt is AltGr on some systems, and what that types comes as text.
bool IsCtrlLetter(const WindowEvent& event) { return event.key == WindowKey::Letter && event.ctrl && !event.alt; }

// Printable keys are left to their text event, which knows the layout, Shift and
// Caps Lock; reading them here as well would give each press twice.
void AddKeyDown(const WindowEvent& event, WindowInput& input) {
    if (event.key == WindowKey::Enter && event.alt) {
        // Holding Alt+Enter must not flicker between window and full screen.
        if (!event.repeat) input.toggleFullScreen = !input.toggleFullScreen;
        return;
    }
    if (auto code = Find(kExtendedKeys, event.key)) {
        input.keys.push_back(ExtendedKey(*code));
    } else if (auto control = Find(kControlKeys, event.key)) {
        input.keys.push_back(OrdinaryKey(*control));
    } else if (IsCtrlLetter(event)) {
        input.keys.push_back(OrdinaryKey(event.letter - 'a' + 1));
    }
}

}  // namespace

WindowInput MapWindowEvents(const std::vector<WindowEvent>& batch) {
    WindowInput input;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const WindowEvent& event = batch[i];
        if (event.kind == WindowEvent::Kind::Text) {
            AddText(event.text, input.keys);
        } else if (auto code = Find(kKeypadKeys, event.key)) {
            // With Num Lock on the press types its digit, and that text follows at
            // once; the text event adds it. The lock state the window reports can
            // be stale, the text cannot.
            if (!IsText(batch, i + 1)) input.keys.push_back(ExtendedKey(*code));
        } else {
            AddKeyDown(event, input);
        }
    }
    return input;
}
