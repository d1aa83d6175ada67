// The window a run opens: what it is planned as, from the command line, what
// was remembered and the defaults, and where it goes on the desktop, with the
// frame a window manager puts around it.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "window/WindowPlan.h"

namespace {

// Each value differs from what a first run gets, which is full screen, a whole multiple of 640 x
// 480 and Sharp. A plan that fell back to a default by mistake therefore shows.
const StoredSettings kEverything{false, WindowSize{1000, 750}, Scaling::Integer};
// Openbox's frame in its default theme: a title bar and thin borders.
constexpr WindowFrame kOpenbox{20, 1, 5, 1};

TEST(PlanWindow, TheCommandLineWinsThenWhatWasRememberedThenTheDefaults) {
    const WindowSize fullHd{1920, 1040};  // the usable part of a 1920 x 1080 desktop
    // What the command line asked: full screen or not, --scale, --scaling.
    struct Asked {
        // An empty optional means the command line did not say, which is not the same as false:
        // false asks for a window even when full screen was remembered. For the scale, 0 means not
        // asked.
        std::optional<bool> fullScreen;
        int scale = 0;
        std::optional<Scaling> scaling;
    };
    // An empty desktop means it could not be measured. The note is compared word for word, and is
    // empty when what was asked could be kept.
    struct Case {
        const char* name;
        Asked asked;
        StoredSettings stored;
        std::optional<WindowSize> desktop;
        WindowFrame frame;
        bool fullScreen;
        WindowSize size;
        Scaling scaling;
        std::string note;
    };
    // With nothing asked or remembered, the size is the largest whole multiple of 640 x 480 that
    // fits with its frame. On 1280 x 1024 twice the screen is 1282 wide with the borders, so it
    // drops to one; on 3840 x 2160 four times needs 1945 rows and fits. Without a measured desktop
    // it is twice, and an asked scale is kept however large. A remembered size need not be a
    // multiple or 4:3: each side is cut to the room left, so 800 x 600 less the frame is 798 x
    // 575.
    const Case cases[] = {
        {"first run", {}, {}, fullHd, {}, true, {1280, 960}, Scaling::Sharp, ""},
        {"first run, small desktop", {}, {}, WindowSize{1024, 740}, {}, true, {640, 480}, Scaling::Sharp, ""},
        // The frame sticks out of a 1280 x 1024 desktop at twice the screen.
        {"first run, framed", {}, {}, WindowSize{1280, 1024}, kOpenbox, true, {640, 480}, Scaling::Sharp, ""},
        {"first run, unframed", {}, {}, WindowSize{1280, 1024}, {}, true, {1280, 960}, Scaling::Sharp, ""},
        {"first run, 4K", {}, {}, WindowSize{3840, 2160}, kOpenbox, true, {2560, 1920}, Scaling::Sharp, ""},
        {"first run, 2880 x 1800", {}, {}, WindowSize{2880, 1800}, kOpenbox, true, {1920, 1440}, Scaling::Sharp, ""},
        {"first run, unmeasured desktop", {}, {}, std::nullopt, kOpenbox, true, {1280, 960}, Scaling::Sharp, ""},
        {"remembered", {}, kEverything, fullHd, {}, false, {1000, 750}, Scaling::Integer, ""},
        {"asked over remembered",
         {true, 1, Scaling::Nearest},
         kEverything,
         fullHd,
         {},
         true,
         {640, 480},
         Scaling::Nearest,
         ""},
        {"asked windowed",
         {false, 0, std::nullopt},
         {true, std::nullopt, std::nullopt},
         fullHd,
         {},
         false,
         {1280, 960},
         Scaling::Sharp,
         ""},
        {"remembered size on a smaller desktop",
         {},
         kEverything,
         WindowSize{800, 600},
         {},
         false,
         {800, 600},
         Scaling::Integer,
         ""},
        {"remembered size on a smaller desktop, framed",
         {},
         kEverything,
         WindowSize{800, 600},
         kOpenbox,
         false,
         {798, 575},
         Scaling::Integer,
         ""},
        {"remembered size, unmeasured desktop",
         {},
         kEverything,
         std::nullopt,
         {},
         false,
         {1000, 750},
         Scaling::Integer,
         ""},
        {"scale too big",
         {false, 3, std::nullopt},
         {},
         fullHd,
         {},
         false,
         {1280, 960},
         Scaling::Sharp,
         "--scale 3 does not fit the 1920 x 1040 desktop; using --scale 2"},
        {"scale too big with the frame",
         {false, 2, std::nullopt},
         {},
         WindowSize{1280, 1024},
         kOpenbox,
         false,
         {640, 480},
         Scaling::Sharp,
         "--scale 2 does not fit the 1280 x 1024 desktop; using --scale 1"},
        {"scale far too big",
         {false, 16, std::nullopt},
         {},
         WindowSize{1024, 740},
         {},
         false,
         {640, 480},
         Scaling::Sharp,
         "--scale 16 does not fit the 1024 x 740 desktop; using --scale 1"},
        {"scale that fits", {false, 2, std::nullopt}, {}, fullHd, kOpenbox, false, {1280, 960}, Scaling::Sharp, ""},
        {"scale, unmeasured desktop",
         {false, 16, std::nullopt},
         {},
         std::nullopt,
         {},
         false,
         {10240, 7680},
         Scaling::Sharp,
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WindowSettings asked;
        asked.fullScreen = c.asked.fullScreen;
        asked.scale = c.asked.scale;
        asked.scaling = c.asked.scaling;
        asked.remembered = c.stored;
        // Desktop and frame are handed in, so the planning is tested without opening a window or
        // having a display.
        const WindowPlan plan = PlanWindow(asked, c.desktop, c.frame);
        EXPECT_EQ(plan.fullScreen, c.fullScreen);
        EXPECT_EQ(plan.windowSize, c.size) << plan.windowSize.width << "x" << plan.windowSize.height;
        EXPECT_EQ(plan.scaling, c.scaling);
        EXPECT_EQ(plan.note, c.note);
    }
}

// The palette as the scaling: the command line's, else the one remembered, else the game's.
TEST(PlanWindow, ThePaletteAskedThenRememberedThenTheGames) {
    // Palettes are compared by address, not by content, so PaletteNamed and GamePalette must give
    // the same object each time they are asked.
    const DisplayPalette* redGreen = PaletteNamed("red-green");
    const DisplayPalette* highContrast = PaletteNamed("high-contrast");
    // A null pointer means no choice. The last case shows why the game's own palette is not
    // treated as null: asked for by name, it must win over the remembered one.
    const struct {
        const DisplayPalette* asked;
        const DisplayPalette* remembered;
        const DisplayPalette* planned;
    } cases[] = {
        {nullptr, nullptr, &GamePalette()},
        {nullptr, redGreen, redGreen},
        {highContrast, redGreen, highContrast},
        {&GamePalette(), redGreen, &GamePalette()},
    };
    for (const auto& c : cases) {
        WindowSettings asked;
        asked.palette = c.asked;
        asked.remembered.palette = c.remembered;
        EXPECT_EQ(PlanWindow(asked, WindowSize{1920, 1040}, {}).palette, c.planned) << c.planned->name;
    }
}

TEST(PlaceWindow, CentredWithItsFrameInsideTheDesktop) {
    struct Case {
        const char* name;
        WindowSize size;
        DesktopArea desktop;
        WindowFrame frame;
        WindowPlace place;
    };
    // The place is that of the picture's corner, inside the frame, in coordinates shared by all
    // displays. Half the room left around the framed window is added to the desktop's corner, then
    // the left border or title bar. Below the panel, 1050 - 985 leaves 65 rows, half is 32, and 30
    // + 32 + 20 is 82. When the window is larger than the desktop the room counts as zero, not
    // negative, so the title bar stays in reach: 50 + 20 is 70.
    const Case cases[] = {
        {"unframed", {640, 480}, {0, 0, 1280, 1024}, {}, {320, 272}},
        {"framed", {640, 480}, {0, 0, 1280, 1024}, kOpenbox, {320, 279}},
        {"below a panel", {1280, 960}, {0, 30, 1920, 1050}, kOpenbox, {320, 82}},
        {"on a second display", {640, 480}, {1920, 0, 1280, 1024}, {}, {2240, 272}},
        // Only the frame is wider than the desktop: its left border at the desktop's edge.
        {"frame too wide", {1280, 960}, {0, 0, 1280, 1024}, kOpenbox, {1, 39}},
        {"too big altogether", {1000, 750}, {100, 50, 800, 600}, kOpenbox, {101, 70}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WindowPlace place = PlaceWindow(c.size, c.desktop, c.frame);
        EXPECT_EQ(place, c.place) << place.x << "," << place.y;
    }
}

}  // namespace
