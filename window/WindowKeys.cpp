#include "window/WindowKeys.h"

#include <optional>

#include "screen/KeyCodes.h"

namespace {

struct KeyCode {
    WindowKey key;
    int code;
};

using namespace keycode;

// clang-format off
constexpr KeyCode kExtendedKeys[] = {
    {WindowKey::Up, kUp},         {WindowKey::Down, kDown},         {WindowKey::Left, kLeft},
    {WindowKey::Right, kRight},   {WindowKey::PageUp, kPageUp},     {WindowKey::PageDown, kPageDown},
    {WindowKey::Home, kHome},     {WindowKey::End, kEnd},           {WindowKey::Insert, kInsert},
    {WindowKey::Delete, kDelete}, {WindowKey::F1, kF1},             {WindowKey::F2, kF2},
    {WindowKey::F3, kF3},         {WindowKey::F4, kF4},             {WindowKey::F5, kF5},
    {WindowKey::F6, kF6},         {WindowKey::F7, kF7},             {WindowKey::F8, kF8},
    {WindowKey::F9, kF9},         {WindowKey::F10, kF10},           {WindowKey::F11, kF11},
    {WindowKey::F12, kF12},
};
// clang-format on

// clang-format off
// With Num Lock off the keypad keys are the page and arrow keys they are labelled with.
constexpr KeyCode kKeypadKeys[] = {
    {WindowKey::Keypad8, kUp},   {WindowKey::Keypad2, kDown},     {WindowKey::Keypad4, kLeft},
    {WindowKey::Keypad6, kRight}, {WindowKey::Keypad9, kPageUp},  {WindowKey::Keypad3, kPageDown},
    {WindowKey::Keypad7, kHome},  {WindowKey::Keypad1, kEnd},     {WindowKey::Keypad0, kInsert},
    {WindowKey::KeypadPeriod, kDelete},
};
// clang-format on

// clang-format off
constexpr KeyCode kControlKeys[] = {
    {WindowKey::Escape, kEsc},
    {WindowKey::Enter, kEnter},
    {WindowKey::Backspace, kBackspace},
    {WindowKey::Tab, kTab},
};
// clang-format on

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

struct CtrlKey {
    WindowKey key;
    char letter;  // for WindowKey::Letter
    RunnerKey runnerKey;
};

// clang-format off
constexpr CtrlKey kCtrlRunnerKeys[] = {
    {WindowKey::Letter, 'z', RunnerKey::TakeBack}, {WindowKey::Letter, 'y', RunnerKey::Redo},
    {WindowKey::Letter, 'p', RunnerKey::Pause},    {WindowKey::Period, 0, RunnerKey::Step},
    {WindowKey::Minus, 0, RunnerKey::Slower},      {WindowKey::Equals, 0, RunnerKey::Faster},
    {WindowKey::Zero, 0, RunnerKey::NormalSpeed},  {WindowKey::Keypad0, 0, RunnerKey::NormalSpeed},
};
// clang-format on

std::optional<RunnerKey> RunnerKeyOf(const WindowEvent& event) {
    if (event.kind != WindowEvent::Kind::KeyDown) return std::nullopt;
    if (event.key == WindowKey::Pause) return RunnerKey::Pause;
    if (!event.ctrl || event.alt) return std::nullopt;
    for (const CtrlKey& entry : kCtrlRunnerKeys) {
        if (entry.key == event.key && (event.key != WindowKey::Letter || entry.letter == event.letter)) {
            return entry.runnerKey;
        }
    }
    return std::nullopt;
}

// Ctrl+S as well as Print Screen, which many desktops keep for themselves.
bool IsScreenshotKey(const WindowEvent& event) {
    return event.key == WindowKey::PrintScreen || (IsCtrlLetter(event) && event.letter == 's');
}

// Printable keys are left to their text event, which knows the layout, Shift and
// Caps Lock; reading them here as well would give each press twice.
void AddKeyDown(const WindowEvent& event, WindowInput& input) {
    if (event.key == WindowKey::Enter && event.alt) {
        // Holding Alt+Enter must not flicker between window and full screen.
        if (!event.repeat) input.toggleFullScreen = !input.toggleFullScreen;
        return;
    }
    if (IsScreenshotKey(event)) {
        if (!event.repeat) ++input.screenshots;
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

// A key at a place, or a gamepad's button: the button A comes as its text.
const KeyText* Moved(const WindowEvent& event, const KeyMap& keyMap) {
    if (event.place == kNoPlace || event.ctrl || event.alt) return nullptr;
    for (const MovedKey& moved : keyMap) {
        if (moved.place == event.place) return &moved.key;
    }
    return nullptr;
}

}  // namespace

WindowInput MapWindowEvents(const std::vector<WindowEvent>& batch, const KeyMap& keyMap) {
    WindowInput input;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const WindowEvent& event = batch[i];
        // The menu's, whichever key the map would make it.
        if (event.kind == WindowEvent::Kind::KeyDown && event.key == WindowKey::F1) continue;
        if (auto key = RunnerKeyOf(event)) {
            // Holding the pause must not flicker between paused and not.
            if (!event.repeat || *key != RunnerKey::Pause) input.runnerKeys.push_back(*key);
            // Ctrl+- and the like still type their character on some systems.
            if (IsText(batch, i + 1)) ++i;
        } else if (const KeyText* moved = Moved(event, keyMap)) {
            input.keys.push_back(*moved);
            if (event.kind == WindowEvent::Kind::KeyDown && IsText(batch, i + 1)) ++i;
        } else if (event.kind == WindowEvent::Kind::Text) {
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

namespace {

struct WatchKey {
    WindowKey key;
    WatchAsk::Kind ask;
};

// clang-format off
constexpr WatchKey kWatchKeys[] = {
    {WindowKey::Left, WatchAsk::Kind::Back},     {WindowKey::Right, WatchAsk::Kind::Forward},
    {WindowKey::Home, WatchAsk::Kind::ToStart},  {WindowKey::End, WatchAsk::Kind::ToEnd},
    {WindowKey::Enter, WatchAsk::Kind::TakeOver}, {WindowKey::Escape, WatchAsk::Kind::Close},
};
// clang-format on

constexpr char kPlayText = ' ';

// Held, the arrows go on stepping; the others would flicker or repeat what
// is done once.
bool Repeats(WatchAsk::Kind ask) { return ask == WatchAsk::Kind::Back || ask == WatchAsk::Kind::Forward; }

void AddWatchKeyDown(const WindowEvent& event, WindowInput& input) {
    if ((event.key == WindowKey::Enter && event.alt) || IsScreenshotKey(event)) {
        AddKeyDown(event, input);
        return;
    }
    if (event.ctrl || event.alt) return;
    for (const WatchKey& entry : kWatchKeys) {
        if (entry.key == event.key && (!event.repeat || Repeats(entry.ask))) input.watchAsks.push_back({entry.ask});
    }
}

}  // namespace

WindowInput MapWatchEvents(const std::vector<WindowEvent>& batch) {
    WindowInput input;
    for (std::size_t i = 0; i < batch.size(); ++i) {
        const WindowEvent& event = batch[i];
        if (auto key = RunnerKeyOf(event)) {
            if (*key == RunnerKey::Pause) {
                if (!event.repeat) input.watchAsks.push_back({WatchAsk::Kind::PlayOrPause});
            } else if (*key != RunnerKey::TakeBack && *key != RunnerKey::Redo) {
                input.runnerKeys.push_back(*key);
            }
            if (IsText(batch, i + 1)) ++i;
        } else if (event.kind == WindowEvent::Kind::Text) {
            // The text of a held Space comes after its repeated key-down.
            const bool held = i > 0 && batch[i - 1].kind == WindowEvent::Kind::KeyDown && batch[i - 1].repeat;
            if (event.text == std::string(1, kPlayText) && !held) {
                input.watchAsks.push_back({WatchAsk::Kind::PlayOrPause});
            }
        } else {
            AddWatchKeyDown(event, input);
        }
    }
    return input;
}
