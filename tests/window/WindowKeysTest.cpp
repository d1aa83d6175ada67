// The window's keys as the game's: each key as its key-script name types it, the
// keypad, printable keys from their text, the window's own keys, the key map
// moving game keys to places, and the runner's keys in the order pressed.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "runs/KeyScript.h"
#include "screen/KeyCodes.h"
#include "window/KeyPlaces.h"
#include "window/WindowKeys.h"

namespace {

using Keys = std::vector<KeyText>;

// A key script's keys as the window hands keys over.
Keys Script(const std::string& script) {
    // A failed parse is recorded with EXPECT, since gtest's ASSERT macros cannot be used in a
    // function that returns a value. The check before the loop then keeps a failed result from
    // being dereferenced, and the caller compares against an empty list.
    const Result<std::vector<Key>> parsed = ParseKeyScript(script, "test");
    EXPECT_TRUE(parsed.ok()) << parsed.error();
    Keys keys;
    if (parsed) {
        for (const Key& key : *parsed) keys.push_back(key.Text());
    }
    return keys;
}
using Batch = std::vector<WindowEvent>;

// Sets the key alone. Kind, modifiers, repeat, letter and place stay at the defaults of
// WindowEvent, and the helpers below add to this event one field at a time.
WindowEvent Down(WindowKey key) {
    WindowEvent event;
    event.key = key;
    return event;
}

// Every letter shares one WindowKey and is told apart by the letter field. The press carries no
// text: what the key types comes as a separate Text event, so a plain typed letter takes two
// events in a batch.
WindowEvent Letter(char letter) {
    WindowEvent event = Down(WindowKey::Letter);
    event.letter = letter;
    return event;
}

// Takes its event by value and returns the changed copy, so helpers nest in any order and a shared
// event such as kAltEnter is never altered. Ctrl(Alt(x)) has both flags set, which the mapping
// reads as AltGr.
WindowEvent Ctrl(WindowEvent event) {
    event.ctrl = true;
    return event;
}

WindowEvent Alt(WindowEvent event) {
    event.alt = true;
    return event;
}

// Marks a press as one the keyboard sends while the key is held. Keys that act once per press are
// told from keys that repeat by this flag alone.
WindowEvent Repeated(WindowEvent event) {
    event.repeat = true;
    return event;
}

const WindowEvent kAltEnter = Alt(Down(WindowKey::Enter));

// Text stands for the key press just before it in the batch, if there is one. It may hold several
// characters, and the bytes are UTF-8, so one character can take up to four of them.
WindowEvent Text(const std::string& text) {
    WindowEvent event;
    event.kind = WindowEvent::Kind::Text;
    event.text = text;
    return event;
}

// The whole batch goes to the mapping in one call, and its order matters: whether text follows a
// press decides what that press means.
struct Case {
    const char* name;
    Batch batch;
    Keys keys;
};

// For batches that need no key map. Each case is mapped on its own, so nothing carries over from
// one to the next. It also expects that full screen is not toggled, so a batch with Alt+Enter in
// it does not belong here.
void ExpectKeys(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowInput input = MapWindowEvents(c.batch);
        EXPECT_EQ(input.keys, c.keys);
        EXPECT_FALSE(input.toggleFullScreen);
    }
}

// The window and the key scripts share one table of codes: every key a window can
// send types what its key-script name stands for.
TEST(WindowKeysTest, EachWindowKeyTypesWhatItsKeyScriptNameDoes) {
    // The expected codes come from the key-script parser and are not spelled out here, so a code
    // changed on one side only makes the test fail. The keypad keys are pressed without text,
    // which is how Num Lock off looks to the mapping.
    const std::pair<WindowKey, const char*> named[] = {
        {WindowKey::Up, "Up"},
        {WindowKey::Down, "Down"},
        {WindowKey::Left, "Left"},
        {WindowKey::Right, "Right"},
        {WindowKey::PageUp, "PgUp"},
        {WindowKey::PageDown, "PgDn"},
        {WindowKey::Home, "Home"},
        {WindowKey::End, "End"},
        {WindowKey::Insert, "Ins"},
        {WindowKey::Delete, "Del"},
        {WindowKey::F2, "F2"},
        {WindowKey::F3, "F3"},
        {WindowKey::F4, "F4"},
        {WindowKey::F5, "F5"},
        {WindowKey::F6, "F6"},
        {WindowKey::F7, "F7"},
        {WindowKey::F8, "F8"},
        {WindowKey::F9, "F9"},
        {WindowKey::F10, "F10"},
        {WindowKey::F11, "F11"},
        {WindowKey::F12, "F12"},
        {WindowKey::Escape, "Esc"},
        {WindowKey::Enter, "Enter"},
        {WindowKey::Backspace, "Backspace"},
        {WindowKey::Tab, "Tab"},
        // With Num Lock off the keypad keys are the page and arrow keys they are labelled with.
        {WindowKey::Keypad8, "Up"},
        {WindowKey::Keypad2, "Down"},
        {WindowKey::Keypad4, "Left"},
        {WindowKey::Keypad6, "Right"},
        {WindowKey::Keypad9, "PgUp"},
        {WindowKey::Keypad3, "PgDn"},
        {WindowKey::Keypad7, "Home"},
        {WindowKey::Keypad1, "End"},
        {WindowKey::Keypad0, "Ins"},
        {WindowKey::KeypadPeriod, "Del"},
    };
    for (const auto& [key, name] : named) {
        EXPECT_EQ(MapWindowEvents({Down(key)}).keys, Script(name)) << name;
    }
    // Ctrl or Alt on a cursor key changes nothing the game can see.
    EXPECT_EQ(MapWindowEvents({Ctrl(Down(WindowKey::Left))}).keys, Script("Left"));
    // Alt+F4 reaches the game as plain F4; the mapping does not treat it as a request to close the
    // window.
    EXPECT_EQ(MapWindowEvents({Alt(Down(WindowKey::F4))}).keys, Script("F4"));
}

TEST(WindowKeysTest, KeypadMovesWithoutTextAndTypesWithIt) {
    // Num Lock is never asked for: a keypad press followed at once by text types that text, and
    // any other keypad press is a move. In the case of digit, move, digit, the first press has "4"
    // after it and types 4, the second is followed by another press and so is Left, and the third
    // has its text again and types 4.
    ExpectKeys({
        {"keypad 8 alone is Up", {Down(WindowKey::Keypad8)}, {ExtendedKey(keycode::kUp)}},
        {"keypad 2 alone is Down", {Down(WindowKey::Keypad2)}, {ExtendedKey(keycode::kDown)}},
        {"keypad 4 alone is Left", {Down(WindowKey::Keypad4)}, {ExtendedKey(keycode::kLeft)}},
        {"keypad 6 alone is Right", {Down(WindowKey::Keypad6)}, {ExtendedKey(keycode::kRight)}},
        {"keypad 9 alone is Page Up", {Down(WindowKey::Keypad9)}, {ExtendedKey(keycode::kPageUp)}},
        {"keypad 3 alone is Page Down", {Down(WindowKey::Keypad3)}, {ExtendedKey(keycode::kPageDown)}},
        {"keypad 7 alone is Home", {Down(WindowKey::Keypad7)}, {ExtendedKey(keycode::kHome)}},
        {"keypad 1 alone is End", {Down(WindowKey::Keypad1)}, {ExtendedKey(keycode::kEnd)}},
        {"keypad 0 alone is Insert", {Down(WindowKey::Keypad0)}, {ExtendedKey(keycode::kInsert)}},
        {"keypad period alone is Delete", {Down(WindowKey::KeypadPeriod)}, {ExtendedKey(keycode::kDelete)}},
        {"keypad 8 typing 8", {Down(WindowKey::Keypad8), Text("8")}, {OrdinaryKey('8')}},
        {"keypad 0 typing 0", {Down(WindowKey::Keypad0), Text("0")}, {OrdinaryKey('0')}},
        {"keypad period typing a point", {Down(WindowKey::KeypadPeriod), Text(".")}, {OrdinaryKey('.')}},
        {"keypad 5 types or does nothing",
         {Down(WindowKey::Other), Text("5"), Down(WindowKey::Other)},
         {OrdinaryKey('5')}},
        // The key after a moving keypad key is not its text.
        {"keypad 6 then a letter",
         {Down(WindowKey::Keypad6), Letter('a'), Text("a")},
         {ExtendedKey(keycode::kRight), OrdinaryKey('a')}},
        {"digit, then a move, then a digit",
         {Down(WindowKey::Keypad4), Text("4"), Down(WindowKey::Keypad4), Down(WindowKey::Keypad4), Text("4")},
         {OrdinaryKey('4'), ExtendedKey(keycode::kLeft), OrdinaryKey('4')}},
        {"held keypad 2 repeats its move",
         {Down(WindowKey::Keypad2), Repeated(Down(WindowKey::Keypad2)), Repeated(Down(WindowKey::Keypad2))},
         {ExtendedKey(keycode::kDown), ExtendedKey(keycode::kDown), ExtendedKey(keycode::kDown)}},
    });
}

TEST(WindowKeysTest, PrintableKeysComeFromTheirTextOnce) {
    // A printable press gives nothing by itself and its text gives the key, so no character is
    // counted twice. With Shift the letter field is still p, but the text is P, and code 80 comes
    // from the text. Characters outside ASCII are dropped whole, every byte of them, and so is the
    // delete character. The euro case splits its literal because a hex escape takes in every hex
    // digit after it: the b and the c would become part of the escapes.
    ExpectKeys({
        {"p", {Letter('p'), Text("p")}, {OrdinaryKey(112)}},
        {"Shift+p", {Letter('p'), Text("P")}, {OrdinaryKey(80)}},
        {"space", {Down(WindowKey::Other), Text(" ")}, {OrdinaryKey(keycode::kSpace)}},
        {"a letter press without text", {Letter('q')}, {}},
        {"shifted digit", {Down(WindowKey::Other), Text("!")}, {OrdinaryKey('!')}},
        {"held key repeats",
         {Letter('k'), Text("k"), Repeated(Letter('k')), Text("k"), Repeated(Letter('k')), Text("k")},
         {OrdinaryKey('k'), OrdinaryKey('k'), OrdinaryKey('k')}},
        {"text of several characters", {Text("ab")}, {OrdinaryKey('a'), OrdinaryKey('b')}},
        {"non-ASCII ignored", {Down(WindowKey::Other), Text("\xc3\xa9")}, {}},
        {"non-ASCII between ASCII",
         {Text("a\xe2\x82\xac"
               "b\xf0\x9f\x98\x80"
               "c")},
         {OrdinaryKey('a'), OrdinaryKey('b'), OrdinaryKey('c')}},
        {"delete character ignored", {Text("\x7f")}, {}},
        {"modifier keys alone", {Down(WindowKey::Other), Down(WindowKey::Other)}, {}},
    });
}

TEST(WindowKeysTest, ControlKeysAndCtrlLetters) {
    // Ctrl with a letter gives the letter's place in the alphabet, from the press and without
    // waiting for text: a is 1, c is 3, x is 24. Ctrl+M is therefore the same code as Enter. With
    // Alt held as well the press gives nothing and the text counts, as AltGr needs. The plain m
    // after Ctrl+M shows that its own text is not swallowed.
    ExpectKeys({
        {"Ctrl+A", {Ctrl(Letter('a'))}, {OrdinaryKey(1)}},
        {"Ctrl+C", {Ctrl(Letter('c'))}, {OrdinaryKey(3)}},
        {"Ctrl+X", {Ctrl(Letter('x'))}, {OrdinaryKey(24)}},
        {"Ctrl+Alt typing AltGr's character", {Ctrl(Alt(Letter('q'))), Text("@")}, {OrdinaryKey('@')}},
        {"Ctrl+letter, then the letter",
         {Ctrl(Letter('m')), Letter('m'), Text("m")},
         {OrdinaryKey(keycode::kEnter), OrdinaryKey('m')}},
        {"held Esc repeats",
         {Down(WindowKey::Escape), Repeated(Down(WindowKey::Escape))},
         {OrdinaryKey(keycode::kEsc), OrdinaryKey(keycode::kEsc)}},
    });
}

TEST(WindowKeysTest, AltEnterTogglesFullScreenInsteadOfTyping) {
    WindowInput input = MapWindowEvents({kAltEnter});
    EXPECT_TRUE(input.keys.empty());
    EXPECT_TRUE(input.toggleFullScreen);

    // Holding it must not flicker, and a second press undoes the first.
    input = MapWindowEvents({kAltEnter, Repeated(kAltEnter), Repeated(kAltEnter)});
    EXPECT_TRUE(input.keys.empty());
    // One real press and two repeats count as one toggle. If repeats counted, three toggles would
    // also end in true, so it is the held keys elsewhere in a batch that must be watched: an odd
    // number of repeats would cancel the press.
    EXPECT_TRUE(input.toggleFullScreen);
    input = MapWindowEvents({kAltEnter, kAltEnter});
    EXPECT_TRUE(input.keys.empty());
    // The flag says whether the batch as a whole changes the mode, so an even number of presses
    // leaves it false and the window is not switched at all.
    EXPECT_FALSE(input.toggleFullScreen);

    // The keys around it still count.
    input = MapWindowEvents({Letter('a'), Text("a"), kAltEnter, Down(WindowKey::Enter)});
    // The Enter after Alt+Enter has no Alt and is typed as usual, so the toggle swallows its own
    // press and nothing after it.
    EXPECT_EQ(input.keys, (Keys{OrdinaryKey('a'), OrdinaryKey(keycode::kEnter)}));
    EXPECT_TRUE(input.toggleFullScreen);
}

TEST(WindowKeysTest, PrintScreenAndCtrlSTakeAScreenshotAndTypeNothing) {
    // Both keys go through the same press and repeat, and one screenshot is expected from the two
    // events. Ctrl+S must be taken before the rule for Ctrl with a letter, or the game would
    // receive code 19.
    for (const WindowEvent& key : {Down(WindowKey::PrintScreen), Ctrl(Letter('s'))}) {
        const WindowInput input = MapWindowEvents({key, Repeated(key)});
        EXPECT_TRUE(input.keys.empty());
        EXPECT_EQ(input.screenshots, 1);
    }
    // AltGr+S types what the layout puts there; S alone and other Ctrl keys are the game's.
    WindowInput input = MapWindowEvents({Alt(Ctrl(Letter('s'))), Letter('s'), Text("s"), Ctrl(Letter('a'))});
    // The AltGr press has no text of its own here and so gives nothing. The s comes from the plain
    // press and its text, and code 1 is Ctrl+A.
    EXPECT_EQ(input.keys, (Keys{OrdinaryKey('s'), OrdinaryKey(1)}));
    EXPECT_EQ(input.screenshots, 0);

    // Held, it takes one; pressed twice, two; the keys around it still count.
    input = MapWindowEvents({Down(WindowKey::PrintScreen), Repeated(Down(WindowKey::PrintScreen)), Down(WindowKey::Up),
                             Alt(Down(WindowKey::PrintScreen)), Ctrl(Down(WindowKey::PrintScreen))});
    EXPECT_EQ(input.keys, (Keys{ExtendedKey(keycode::kUp)}));
    // The plain press, the one with Alt and the one with Ctrl count one each, and the repeat
    // counts none. Unlike full screen this is a count, so a second press adds to the first and
    // does not undo it.
    EXPECT_EQ(input.screenshots, 3);
    EXPECT_FALSE(input.toggleFullScreen);
}

// A key at a place: what the layout makes of it does not matter to the map.
WindowEvent At(const char* place, WindowEvent event) {
    // The place says where the key sits on the keyboard, while the key and letter fields say what
    // the layout makes of it. Tests set both, so the two can disagree as they do on a real foreign
    // layout.
    event.place = PlaceNamed(place);
    return event;
}

TEST(WindowKeysTest, TheKeyMapMovesGameKeysToPlaces) {
    const KeyText right = ExtendedKey(keycode::kRight), space = OrdinaryKey(keycode::kSpace);
    // Each entry leads from a place to the key typed there. The four cover the kinds that differ:
    // a letter whose text must be dropped, a cursor key that has none, a keypad key that may or
    // may not have some, and Enter, which also has a meaning with Alt.
    const KeyMap map{{PlaceNamed("D"), right},
                     {PlaceNamed("Up"), space},
                     {PlaceNamed("Keypad8"), OrdinaryKey('P')},
                     {PlaceNamed("Enter"), OrdinaryKey(keycode::kEsc)}};
    const WindowEvent d = At("D", Letter('d'));
    // On a French layout the key at Q's place types a.
    const WindowEvent frenchA = At("Q", Letter('a'));
    // The full-screen flag is false unless a case says otherwise, so every case also checks that a
    // moved key does not toggle the window.
    struct MapCase {
        const char* name;
        Batch batch;
        Keys keys;
        bool toggleFullScreen = false;
    };
    // A moved key gives its mapped key at the press and swallows the text that follows directly,
    // so D and its "d" make one Right. Another press in between ends that: after the up arrow, the
    // "a" belongs to the French key and is kept. The map applies to presses without Ctrl, so
    // Ctrl+D is still 4, and Alt+Enter is seen before the map is asked.
    const MapCase cases[] = {
        {"D types Right, not its letter", {d, Text("d")}, {right}},
        {"Shift+D types Right too", {d, Text("D")}, {right}},
        {"held, it repeats", {d, Text("d"), Repeated(d), Text("d")}, {right, right}},
        {"the right arrow still does", {At("Right", Down(WindowKey::Right))}, {right}},
        {"the letter typed elsewhere is the letter", {At("Q", Letter('d')), Text("d")}, {OrdinaryKey('d')}},
        {"a key not in the map is as it was", {frenchA, Text("a")}, {OrdinaryKey('a')}},
        {"Ctrl+D stays Ctrl+D", {Ctrl(d)}, {OrdinaryKey(4)}},
        {"AltGr's character on it stays", {Ctrl(Alt(d)), Text("@")}, {OrdinaryKey('@')}},
        // A place that types no text drops nothing after it.
        {"the up arrow's place types Space",
         {At("Up", Down(WindowKey::Up)), frenchA, Text("a")},
         {space, OrdinaryKey('a')}},
        {"keypad 8 with Num Lock on or off",
         {At("Keypad8", Down(WindowKey::Keypad8)), Text("8"), At("Keypad8", Down(WindowKey::Keypad8))},
         {OrdinaryKey('P'), OrdinaryKey('P')}},
        {"Enter moved, Alt+Enter still full screen",
         {At("Enter", kAltEnter), At("Enter", Down(WindowKey::Enter))},
         {OrdinaryKey(keycode::kEsc)},
         true},
        {"text with no key before it is text", {Text("d")}, {OrdinaryKey('d')}},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowInput input = MapWindowEvents(c.batch, map);
        EXPECT_EQ(input.keys, c.keys);
        EXPECT_EQ(input.toggleFullScreen, c.toggleFullScreen);
    }
    // Without a map the same presses are what they always were.
    EXPECT_EQ(MapWindowEvents({d, Text("d"), At("Up", Down(WindowKey::Up))}).keys,
              (Keys{OrdinaryKey('d'), ExtendedKey(keycode::kUp)}));
}

// The runner's keys: the game never sees them, what they type included, and
// the keys around them still count.
TEST(WindowKeysTest, TheRunnersKeysInTheOrderPressed) {
    using enum RunnerKey;
    // The two expected lists are each in the order pressed, but how runner keys and game keys fell
    // between one another is not kept. Pause ignores repeats because it is a switch that a second
    // Pause would undo; taking back, playing again, stepping and the speed keys go on while held.
    // Text after Ctrl+- is swallowed, but after Ctrl+Alt+- it is typed. Keypad 0 sets the speed
    // with Ctrl and is Insert without it.
    const struct {
        const char* name;
        Batch batch;
        std::vector<RunnerKey> runnerKeys;
        Keys keys;
    } cases[] = {
        {"Ctrl+Z takes back, Ctrl+Y plays again", {Ctrl(Letter('z')), Ctrl(Letter('y'))}, {TakeBack, Redo}, {}},
        {"held, they repeat",
         {Ctrl(Letter('z')), Repeated(Ctrl(Letter('z'))), Repeated(Ctrl(Letter('y')))},
         {TakeBack, TakeBack, Redo},
         {}},
        {"Pause and Ctrl+P pause, held once",
         {Down(WindowKey::Pause), Repeated(Down(WindowKey::Pause)), Ctrl(Letter('p')), Repeated(Ctrl(Letter('p'))),
          Ctrl(Down(WindowKey::Pause))},
         {Pause, Pause, Pause},
         {}},
        {"Ctrl+. steps, held again and again",
         {Ctrl(Down(WindowKey::Period)), Repeated(Ctrl(Down(WindowKey::Period)))},
         {Step, Step},
         {}},
        {"Ctrl+- and Ctrl+=, with the character they type on some systems swallowed",
         {Ctrl(Down(WindowKey::Minus)), Text("-"), Ctrl(Down(WindowKey::Equals)), Text("="),
          Repeated(Ctrl(Down(WindowKey::Equals)))},
         {Slower, Faster, Faster},
         {}},
        {"Ctrl+0, on the number row or the keypad, back to speed 1",
         {Ctrl(Down(WindowKey::Zero)), Text("0"), Ctrl(Down(WindowKey::Keypad0))},
         {NormalSpeed, NormalSpeed},
         {}},
        {"without Ctrl they are the game's keys",
         {Letter('z'), Text("z"), Down(WindowKey::Period), Text("."), Down(WindowKey::Minus), Text("-"),
          Down(WindowKey::Equals), Text("+"), Down(WindowKey::Zero), Text("0"), Down(WindowKey::Keypad0)},
         {},
         {OrdinaryKey('z'), OrdinaryKey('.'), OrdinaryKey('-'), OrdinaryKey('+'), OrdinaryKey('0'),
          ExtendedKey(keycode::kInsert)}},
        {"Ctrl+Alt is AltGr, whose characters are the game's",
         {Ctrl(Alt(Letter('z'))), Ctrl(Alt(Down(WindowKey::Minus))), Text("-")},
         {},
         {OrdinaryKey('-')}},
        {"the keys around them",
         {Down(WindowKey::Right), Ctrl(Letter('z')), Letter('x'), Text("x"), Ctrl(Letter('a')), Down(WindowKey::Pause),
          Down(WindowKey::Left)},
         {TakeBack, Pause},
         {ExtendedKey(keycode::kRight), OrdinaryKey('x'), OrdinaryKey(1), ExtendedKey(keycode::kLeft)}},
    };
    for (const auto& c : cases) {
        const WindowInput input = MapWindowEvents(c.batch);
        EXPECT_EQ(input.runnerKeys, c.runnerKeys) << c.name;
        EXPECT_EQ(input.keys, c.keys) << c.name;
    }
}

}  // namespace
