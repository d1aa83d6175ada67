// The menu's model: moving over its lines, each setting changed, a key or a
// gamepad's button given to a game key, a run kept chosen, and Esc.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "screen/KeyCodes.h"
#include "window/GamepadKeys.h"
#include "window/Menu.h"
#include "window/MenuOverlay.h"

namespace {

WindowEvent Press(WindowKey key, int place = kNoPlace) {
    WindowEvent event;
    event.key = key;
    event.place = place;
    return event;
}

const std::vector<KeptRunItem> kRuns{{"/runs/b.keys", "2027-01-02 17:45:54", "won in 0:41.37", 230},
                                     {"/runs/a.keys", "2027-01-02 17:45:52", std::nullopt, 0}};

std::string ChosenText(const Menu& menu) { return menu.Lines()[menu.Chosen()].text; }

// Down until the chosen line starts with `start`.
void MoveTo(Menu& menu, const std::string& start) {
    for (int i = 0; i < 100 && !ChosenText(menu).starts_with(start); ++i) menu.Take(Press(WindowKey::Down));
    ASSERT_TRUE(ChosenText(menu).starts_with(start)) << ChosenText(menu);
}

TEST(Menu, MovesOverItsLinesPassingTheHeadings) {
    Menu menu({}, kRuns);
    const std::vector<Menu::Line> lines = menu.Lines();
    EXPECT_EQ(menu.Chosen(), 0u);
    menu.Take(Press(WindowKey::Up));
    EXPECT_EQ(menu.Chosen(), 0u);
    for (int i = 0; i < 4; ++i) menu.Take(Press(WindowKey::Down));
    EXPECT_EQ(lines[menu.Chosen() - 1].kind, Menu::Line::Kind::Heading);
    EXPECT_EQ(lines[menu.Chosen()].kind, Menu::Line::Kind::GameKey);
    EXPECT_EQ(ChosenText(menu).substr(0, 9), "Walk left");
    menu.Take(Press(WindowKey::End));
    EXPECT_EQ(menu.Chosen(), lines.size() - 1);
    menu.Take(Press(WindowKey::PageUp));
    EXPECT_EQ(menu.Chosen(), lines.size() - 11);
    menu.Take(Press(WindowKey::Home));
    EXPECT_EQ(menu.Chosen(), 0u);
    // The runs kept, newest first, as they were handed over, and the keys' help.
    MoveTo(menu, "2027-01-02 17:45:54");
    EXPECT_EQ(ChosenText(menu), "2027-01-02 17:45:54  230 keys, won in 0:41.37");
    menu.Take(Press(WindowKey::Down));
    EXPECT_EQ(ChosenText(menu), "2027-01-02 17:45:52");
    MoveTo(menu, "F1: the menu");
}

TEST(Menu, ChangesEachSettingAtOnce) {
    MenuSettings start;
    start.speed = 2;
    Menu menu(start, {});
    menu.Take(Press(WindowKey::Enter));
    EXPECT_TRUE(menu.Settings().fullScreen);
    menu.Take(Press(WindowKey::Left));
    EXPECT_FALSE(menu.Settings().fullScreen);
    menu.Take(Press(WindowKey::Down));
    const Scaling cycle[] = {Scaling::Integer, Scaling::Nearest, Scaling::Sharp};
    for (const Scaling scaling : cycle) {
        menu.Take(Press(WindowKey::Right));
        EXPECT_EQ(menu.Settings().scaling, scaling);
    }
    menu.Take(Press(WindowKey::Left));
    EXPECT_EQ(menu.Settings().scaling, Scaling::Nearest);
    menu.Take(Press(WindowKey::Down));
    menu.Take(Press(WindowKey::Right));
    EXPECT_EQ(menu.Settings().speed, 4);
    menu.SetSpeed(3);  // as the window could run it
    EXPECT_EQ(ChosenText(menu), "Speed               3x");
    menu.Take(Press(WindowKey::Left));
    EXPECT_EQ(menu.Settings().speed, 1.5);
    menu.Take(Press(WindowKey::Enter));
    EXPECT_EQ(menu.Settings().speed, 1);
    menu.Take(Press(WindowKey::Down));
    menu.Take(Press(WindowKey::Left));
    EXPECT_EQ(menu.Settings().palette, &DisplayPalettes().back());
    menu.Take(Press(WindowKey::Right));
    menu.Take(Press(WindowKey::Right));
    EXPECT_EQ(menu.Settings().palette, &DisplayPalettes()[1]);
    EXPECT_EQ(ChosenText(menu), "Palette             " + std::string(DisplayPalettes()[1].name));
    const MenuSettings changed = menu.Settings();
    const Menu::Effect esc = menu.Take(Press(WindowKey::Escape));
    EXPECT_TRUE(esc.closed);
    EXPECT_EQ(menu.Settings(), changed);
}

TEST(Menu, GivesAGameKeyTheKeyOrButtonPressedNext) {
    MenuSettings start;
    start.keys = {{PlaceNamed("W"), ExtendedKey(keycode::kDown)}};
    Menu menu(start, {});
    MoveTo(menu, "Jump");
    EXPECT_FALSE(menu.Take(Press(WindowKey::Enter)).assigned);
    EXPECT_TRUE(menu.Assigning());
    // Keys that cannot be given are passed over, and Esc leaves the keys as they were.
    EXPECT_FALSE(menu.Take(Press(WindowKey::Other)).assigned);
    WindowEvent ctrlW = Press(WindowKey::Letter, PlaceNamed("W"));
    ctrlW.ctrl = true;
    EXPECT_FALSE(menu.Take(ctrlW).assigned);
    EXPECT_FALSE(menu.Take(Press(WindowKey::F1, PlaceNamed("F1"))).assigned);
    EXPECT_FALSE(menu.Assigning());
    EXPECT_EQ(menu.Settings().keys, start.keys);

    // W typed Stance: given to Jump, it types Up alone.
    menu.Take(Press(WindowKey::Enter));
    const Menu::Effect keyboard = menu.Take(Press(WindowKey::Letter, PlaceNamed("W")));
    const MovedKey jumpOnW{PlaceNamed("W"), ExtendedKey(keycode::kUp)};
    EXPECT_EQ(keyboard.assigned, jumpOnW);
    EXPECT_EQ(menu.Settings().keys, KeyMap{jumpOnW});
    EXPECT_EQ(ChosenText(menu), "Jump                Up, W");

    // A gamepad's button: its A comes as text, and is Enter until a key is awaited.
    MoveTo(menu, "Blast");
    menu.Take(PadButtonEvent(PadButton::A));
    ASSERT_TRUE(menu.Assigning());
    const Menu::Effect pad = menu.Take(PadButtonEvent(PadButton::Y));
    const MovedKey blastOnY{PlaceNamed("PadY"), OrdinaryKey(' ')};
    EXPECT_EQ(pad.assigned, blastOnY);
    EXPECT_EQ(menu.Settings().keys, (KeyMap{jumpOnW, blastOnY}));
    EXPECT_FALSE(menu.Take(Press(WindowKey::Escape)).assigned);
}

TEST(Menu, EnterOnARunKeptWatchesItAndEscOrF1Close) {
    Menu menu({}, kRuns);
    MoveTo(menu, "2027-01-02 17:45:52");
    const Menu::Effect watch = menu.Take(Press(WindowKey::Enter));
    EXPECT_EQ(watch.watch, "/runs/a.keys");
    EXPECT_FALSE(watch.closed);
    WindowEvent held = Press(WindowKey::Escape);
    held.repeat = true;
    EXPECT_FALSE(menu.Take(held).closed);
    EXPECT_TRUE(menu.Take(Press(WindowKey::F1)).closed);
    EXPECT_TRUE(menu.Take(Press(WindowKey::Escape)).closed);
}

// A gamepad's buttons are places the player's map moves, as it moves keys;
// F1 is the menu's, whatever the map says.
TEST(MapWindowEvents, MovesGamepadButtonsAndKeepsF1ForTheMenu) {
    const KeyMap map{{PlaceNamed("PadA"), ExtendedKey(keycode::kUp)},
                     {PlaceNamed("PadB"), OrdinaryKey(' ')},
                     {PlaceNamed("F1"), OrdinaryKey('x')}};
    const std::vector<WindowEvent> batch{PadButtonEvent(PadButton::A), PadButtonEvent(PadButton::A),
                                         PadButtonEvent(PadButton::B), PadButtonEvent(PadButton::X),
                                         Press(WindowKey::F1, PlaceNamed("F1"))};
    EXPECT_EQ(MapWindowEvents(batch, map).keys,
              (std::vector<KeyText>{ExtendedKey(keycode::kUp), ExtendedKey(keycode::kUp), OrdinaryKey(' '),
                                    ExtendedKey(keycode::kDown)}));
    EXPECT_TRUE(IsMenuKey(batch.back()));
    EXPECT_EQ(MapWindowEvents(batch).keys.size(), 4u);
}

}  // namespace

namespace {

// The rows of an overlay whose first pixel is `argb`, in the picture's own rows.
std::vector<int> RowsStartingWith(const OverlayImage& image, std::uint32_t argb) {
    std::vector<int> rows;
    for (int y = 0; y < image.area.h; ++y) {
        if (image.pixels[static_cast<std::size_t>(y * image.area.w)] == argb) rows.push_back(y);
    }
    return rows;
}

// Laid over the whole picture, the chosen line's bar is kept in view as the
// menu moves past the picture's foot, and drawn again only when it changed.
TEST(MenuOverlay, KeepsTheChosenLineInViewAndDrawsOnlyWhatChanged) {
    OverlayColours colours{};
    for (std::size_t i = 0; i < colours.size(); ++i) colours[i] = 0xff000000u | static_cast<std::uint32_t>(i + 1);
    Menu menu({}, kRuns);
    MenuOverlay overlay(menu, colours);
    const PictureRect picture{10, 20, 640, 480};
    const std::uint32_t bar = colours[1];
    const OverlayImage& first = overlay.Image(picture);
    EXPECT_EQ(first.area, picture);
    // The title's line, then the first line chosen.
    EXPECT_EQ(RowsStartingWith(first, bar).front(), 16);
    EXPECT_FALSE(overlay.Stale(picture));
    const std::uint64_t version = first.version;
    menu.Take(Press(WindowKey::End));
    EXPECT_TRUE(overlay.Stale(picture));
    const std::vector<int> last = RowsStartingWith(overlay.Image(picture), bar);
    // The last line, right above the hint's.
    EXPECT_EQ(last.front(), 480 - 2 * 16);
    EXPECT_EQ(last.size(), 16u);
    EXPECT_GT(overlay.Image(picture).version, version);
    EXPECT_TRUE(overlay.Stale({0, 0, 1280, 960}));
    EXPECT_EQ(RowsStartingWith(overlay.Image({0, 0, 1280, 960}), bar).size(), 32u);  // twice as large
}

}  // namespace
