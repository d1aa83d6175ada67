/*
 * Hands hand-made batches of window events to MapWindowEvents and checks the keys and the
 * full-screen flag that come back. Small builders make the events, and a batch lists them in
 * order, which matters because a key press and the text it types are separate events. The table
 * tests go through ExpectKeys, which also demands that the flag stays false. The Alt+Enter test
 * calls the mapping itself, as it needs to see the flag set.
 */
#include "WindowKeys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Keys = std::vector<KeyText>;
using Batch = std::vector<WindowEvent>;

// Sets the key alone. The tables rely on WindowEvent's defaults for the rest: a press, not text,
// with no modifier and no repeat.
WindowEvent Down(WindowKey key) {
    WindowEvent event;
    event.key = key;
    return event;
}

// The letter names the key, not the character typed, which follows as a Text event: Shift+p is
// Letter('p') then Text("P") and must give 80, not 112.
WindowEvent Letter(char letter) {
    WindowEvent event = Down(WindowKey::Letter);
    event.letter = letter;
    return event;
}

// Works on a copy and returns it, so modifiers nest, as in Ctrl(Alt(Letter('q'))), and a shared
// event can be wrapped without being changed.
WindowEvent Ctrl(WindowEvent event) {
    event.ctrl = true;
    return event;
}

WindowEvent Alt(WindowEvent event) {
    event.alt = true;
    return event;
}

WindowEvent Repeated(WindowEvent event) {
    event.repeat = true;
    return event;
}

const WindowEvent kAltEnter = Alt(Down(WindowKey::Enter));

// The text is raw UTF-8 bytes and may hold several characters, each ASCII one expected as a key of
// its own.
WindowEvent Text(const std::string& text) {
    WindowEvent event;
    event.kind = WindowEvent::Kind::Text;
    event.text = text;
    return event;
}

// `keys` is the full expected result in order, so an empty list means that the batch must type
// nothing.
struct Case {
    const char* name;
    Batch batch;
    Keys keys;
};

// Each row is mapped by a call of its own, and the trace names the row that failed. The checks are
// EXPECTs, so one bad row does not hide those after it.
void ExpectKeys(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowInput input = MapWindowEvents(c.batch);
        EXPECT_EQ(input.keys, c.keys);
        // A row holding a single Alt+Enter would fail here; such batches belong in the test at the
        // end.
        EXPECT_FALSE(input.toggleFullScreen);
    }
}

// The function keys are not one unbroken range: F1 to F10 run from 59 to 68, but F11 and F12 are
// 133 and 134, so counting on from F1 would give a wrong 69 for F11.
TEST(WindowKeysTest, ExtendedKeysGiveZeroThenTheirScanCode) {
    ExpectKeys({
        {"Up", {Down(WindowKey::Up)}, {ExtendedKey(72)}},
        {"Down", {Down(WindowKey::Down)}, {ExtendedKey(80)}},
        {"Left", {Down(WindowKey::Left)}, {ExtendedKey(75)}},
        {"Right", {Down(WindowKey::Right)}, {ExtendedKey(77)}},
        {"Page Up", {Down(WindowKey::PageUp)}, {ExtendedKey(73)}},
        {"Page Down", {Down(WindowKey::PageDown)}, {ExtendedKey(81)}},
        {"Home", {Down(WindowKey::Home)}, {ExtendedKey(71)}},
        {"End", {Down(WindowKey::End)}, {ExtendedKey(79)}},
        {"Insert", {Down(WindowKey::Insert)}, {ExtendedKey(82)}},
        {"Delete", {Down(WindowKey::Delete)}, {ExtendedKey(83)}},
        {"F1", {Down(WindowKey::F1)}, {ExtendedKey(59)}},
        {"F2", {Down(WindowKey::F2)}, {ExtendedKey(60)}},
        {"F3", {Down(WindowKey::F3)}, {ExtendedKey(61)}},
        {"F4", {Down(WindowKey::F4)}, {ExtendedKey(62)}},
        {"F5", {Down(WindowKey::F5)}, {ExtendedKey(63)}},
        {"F6", {Down(WindowKey::F6)}, {ExtendedKey(64)}},
        {"F7", {Down(WindowKey::F7)}, {ExtendedKey(65)}},
        {"F8", {Down(WindowKey::F8)}, {ExtendedKey(66)}},
        {"F9", {Down(WindowKey::F9)}, {ExtendedKey(67)}},
        {"F10", {Down(WindowKey::F10)}, {ExtendedKey(68)}},
        {"F11", {Down(WindowKey::F11)}, {ExtendedKey(133)}},
        {"F12", {Down(WindowKey::F12)}, {ExtendedKey(134)}},
        // Ctrl or Alt on a cursor key changes nothing the game can see.
        {"Ctrl+Left", {Ctrl(Down(WindowKey::Left))}, {ExtendedKey(75)}},
        {"Alt+F4", {Alt(Down(WindowKey::F4))}, {ExtendedKey(62)}},
    });
}

// A keypad press does not tell by itself whether it moves or types; the event right after it
// decides. In 4, "4", 4, 4, "4" the first press has its text and types, the second is followed by
// another press and so moves (75), and the third types again.
TEST(WindowKeysTest, KeypadMovesWithoutTextAndTypesWithIt) {
    ExpectKeys({
        {"keypad 8 alone is Up", {Down(WindowKey::Keypad8)}, {ExtendedKey(72)}},
        {"keypad 2 alone is Down", {Down(WindowKey::Keypad2)}, {ExtendedKey(80)}},
        {"keypad 4 alone is Left", {Down(WindowKey::Keypad4)}, {ExtendedKey(75)}},
        {"keypad 6 alone is Right", {Down(WindowKey::Keypad6)}, {ExtendedKey(77)}},
        {"keypad 9 alone is Page Up", {Down(WindowKey::Keypad9)}, {ExtendedKey(73)}},
        {"keypad 3 alone is Page Down", {Down(WindowKey::Keypad3)}, {ExtendedKey(81)}},
        {"keypad 7 alone is Home", {Down(WindowKey::Keypad7)}, {ExtendedKey(71)}},
        {"keypad 1 alone is End", {Down(WindowKey::Keypad1)}, {ExtendedKey(79)}},
        {"keypad 0 alone is Insert", {Down(WindowKey::Keypad0)}, {ExtendedKey(82)}},
        {"keypad period alone is Delete", {Down(WindowKey::KeypadPeriod)}, {ExtendedKey(83)}},
        {"keypad 8 typing 8", {Down(WindowKey::Keypad8), Text("8")}, {OrdinaryKey('8')}},
        {"keypad 0 typing 0", {Down(WindowKey::Keypad0), Text("0")}, {OrdinaryKey('0')}},
        {"keypad period typing a point", {Down(WindowKey::KeypadPeriod), Text(".")}, {OrdinaryKey('.')}},
        {"keypad 5 types or does nothing", {Down(WindowKey::Other), Text("5"), Down(WindowKey::Other)},
         {OrdinaryKey('5')}},
        // The key after a moving keypad key is not its text.
        {"keypad 6 then a letter",
         {Down(WindowKey::Keypad6), Letter('a'), Text("a")},
         {ExtendedKey(77), OrdinaryKey('a')}},
        {"digit, then a move, then a digit",
         {Down(WindowKey::Keypad4), Text("4"), Down(WindowKey::Keypad4), Down(WindowKey::Keypad4), Text("4")},
         {OrdinaryKey('4'), ExtendedKey(75), OrdinaryKey('4')}},
        {"held keypad 2 repeats its move",
         {Down(WindowKey::Keypad2), Repeated(Down(WindowKey::Keypad2)), Repeated(Down(WindowKey::Keypad2))},
         {ExtendedKey(80), ExtendedKey(80), ExtendedKey(80)}},
    });
}

// The press itself must give nothing, or each printable key would count twice; a repeat likewise
// types only through the text that comes with it.
TEST(WindowKeysTest, PrintableKeysComeFromTheirTextOnce) {
    // The non-ASCII literal is split before "b" because a hex escape takes in every hex digit that
    // follows: "\xacb" would be read as one escape.
    ExpectKeys({
        {"p", {Letter('p'), Text("p")}, {OrdinaryKey(112)}},
        {"Shift+p", {Letter('p'), Text("P")}, {OrdinaryKey(80)}},
        {"space", {Down(WindowKey::Other), Text(" ")}, {OrdinaryKey(32)}},
        {"a letter press without text", {Letter('q')}, {}},
        {"shifted digit", {Down(WindowKey::Other), Text("!")}, {OrdinaryKey('!')}},
        {"held key repeats",
         {Letter('k'), Text("k"), Repeated(Letter('k')), Text("k"), Repeated(Letter('k')), Text("k")},
         {OrdinaryKey('k'), OrdinaryKey('k'), OrdinaryKey('k')}},
        {"text of several characters", {Text("ab")}, {OrdinaryKey('a'), OrdinaryKey('b')}},
        {"non-ASCII ignored", {Down(WindowKey::Other), Text("\xc3\xa9")}, {}},
        {"non-ASCII between ASCII", {Text("a\xe2\x82\xac" "b\xf0\x9f\x98\x80" "c")},
         {OrdinaryKey('a'), OrdinaryKey('b'), OrdinaryKey('c')}},
        {"delete character ignored", {Text("\x7f")}, {}},
        {"modifier keys alone", {Down(WindowKey::Other), Down(WindowKey::Other)}, {}},
    });
}

// These keys need no text event. Ctrl with a letter gives its place in the alphabet, so Ctrl+M is
// 13, the same as Enter, and it must not swallow the text of a plain m after it. With Alt held
// too, the press gives no control code: Ctrl+Alt+Q typing "@" is "@" alone, without a 17 before
// it.
TEST(WindowKeysTest, ControlKeysAndCtrlLetters) {
    ExpectKeys({
        {"Esc", {Down(WindowKey::Escape)}, {OrdinaryKey(27)}},
        {"Enter", {Down(WindowKey::Enter)}, {OrdinaryKey(13)}},
        {"Backspace", {Down(WindowKey::Backspace)}, {OrdinaryKey(8)}},
        {"Tab", {Down(WindowKey::Tab)}, {OrdinaryKey(9)}},
        {"Ctrl+A", {Ctrl(Letter('a'))}, {OrdinaryKey(1)}},
        {"Ctrl+C", {Ctrl(Letter('c'))}, {OrdinaryKey(3)}},
        {"Ctrl+Z", {Ctrl(Letter('z'))}, {OrdinaryKey(26)}},
        {"Ctrl+Alt typing AltGr's character", {Ctrl(Alt(Letter('q'))), Text("@")}, {OrdinaryKey('@')}},
        {"Ctrl+letter, then the letter", {Ctrl(Letter('m')), Letter('m'), Text("m")},
         {OrdinaryKey(13), OrdinaryKey('m')}},
        {"held Esc repeats", {Down(WindowKey::Escape), Repeated(Down(WindowKey::Escape))},
         {OrdinaryKey(27), OrdinaryKey(27)}},
    });
}

// The flag is the net effect of the whole batch: one fresh press sets it, two cancel out, and
// repeats do not count.
TEST(WindowKeysTest, AltEnterTogglesFullScreenInsteadOfTyping) {
    WindowInput input = MapWindowEvents({kAltEnter});
    EXPECT_TRUE(input.keys.empty());
    EXPECT_TRUE(input.toggleFullScreen);

    // Holding it must not flicker, and a second press undoes the first.
    input = MapWindowEvents({kAltEnter, Repeated(kAltEnter), Repeated(kAltEnter)});
    EXPECT_TRUE(input.keys.empty());
    EXPECT_TRUE(input.toggleFullScreen);
    input = MapWindowEvents({kAltEnter, kAltEnter});
    EXPECT_TRUE(input.keys.empty());
    EXPECT_FALSE(input.toggleFullScreen);

    // The keys around it still count.
    input = MapWindowEvents({Letter('a'), Text("a"), kAltEnter, Down(WindowKey::Enter)});
    // The 13 comes from the plain Enter at the end; Alt+Enter adds no key of its own.
    EXPECT_EQ(input.keys, (Keys{OrdinaryKey('a'), OrdinaryKey(13)}));
    EXPECT_TRUE(input.toggleFullScreen);
}

}  // namespace
