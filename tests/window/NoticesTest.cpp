// Notices: what each thing that happens says, how long it stays whole, when it
// has faded (and that nothing is drawn after), how it lies over the picture at
// every scale, and a notice laid over the timeline as the one image a backend
// draws.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "window/Notices.h"
#include "window/OverlayStack.h"

namespace {

using namespace std::chrono_literals;
using Time = Notices::Time;

// Gives each index its own opaque grey, so a pixel can be traced back to the colour it was drawn
// with: index 11 becomes 0xffbbbbbb.
OverlayColours Colours() {
    OverlayColours colours{};
    for (std::uint32_t i = 0; i < colours.size(); ++i) colours[i] = 0xff000000u | (i * 0x111111u);
    return colours;
}
const OverlayColours kColours = Colours();
constexpr PictureRect kPicture{0, 0, 640, 480};
// Well past zero, so that kAt - 1s is still a time after the clock's start.
constexpr Time kAt = 100s;

TEST(Notices, EachEventSaysWhatHappened) {
    struct Case {
        const char* text;
        std::function<void(Notices&, Time)> event;
    };
    // Each text is matched whole, so the speeds also pin the number's form: 1 gives "1x" with no
    // decimals, 0.25 gives "0.25x".
    const std::vector<Case> cases = {
        {"paused", [](Notices& n, Time t) { n.Paused(true, t); }},
        {"one step on", [](Notices& n, Time t) { n.Stepped(t); }},
        {"speed 1x", [](Notices& n, Time t) { n.Speed(1, t); }},
        {"speed 0.25x", [](Notices& n, Time t) { n.Speed(0.25, t); }},
        {"saved /home/me/zoklad-1.png", [](Notices& n, Time t) { n.Saved("saved /home/me/zoklad-1.png", t); }},
        {"move taken back", [](Notices& n, Time t) { n.Moved(RunnerKey::TakeBack, t); }},
        {"move played again", [](Notices& n, Time t) { n.Moved(RunnerKey::Redo, t); }},
        {"no longer as recorded after key 1 (line 3)",
         [](Notices& n, Time t) { n.WentApart("no longer as recorded after key 1 (line 3)", t); }},
        {"Enter plays again, Esc quits", [](Notices& n, Time t) { n.GameEnded("Enter plays again, Esc quits", t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        Notices notices(kColours);
        notices.Speed(2, kAt - 1s);  // the last one goes
        // Comes only a second after the speed's notice, which would still be whole, so the new
        // text shows a replacement and not a fade.
        c.event(notices, kAt);
        EXPECT_EQ(notices.Text(kAt), c.text);
        EXPECT_EQ(notices.Opacity(kAt), OverlayImage::kOpaque);
    }
}

// Stale only asks, while Image also notes what was drawn. The order of the calls matters: each
// Image call settles the state that the next Stale is checked against.
TEST(Notices, StaysAFewSecondsThenFadesAndIsDrawnNoMore) {
    Notices notices(kColours);
    EXPECT_EQ(notices.Image(kPicture, kAt), nullptr) << "none before any";
    EXPECT_FALSE(notices.Stale(kPicture, kAt));
    notices.Speed(2, kAt);
    EXPECT_TRUE(notices.Stale(kPicture, kAt));
    ASSERT_NE(notices.Image(kPicture, kAt), nullptr);
    EXPECT_FALSE(notices.Stale(kPicture, kAt + 1s)) << "whole, it is drawn once";
    // The end of kShown still counts as whole; fading begins after it.
    EXPECT_EQ(notices.Opacity(kAt + Notices::kShown), OverlayImage::kOpaque);

    const Time halfFaded = kAt + Notices::kShown + Notices::kFading / 2;
    EXPECT_TRUE(notices.Stale(kPicture, halfFaded));
    const OverlayImage* fading = notices.Image(kPicture, halfFaded);
    ASSERT_NE(fading, nullptr);
    EXPECT_GT(fading->opacity, 0);
    EXPECT_LT(fading->opacity, OverlayImage::kOpaque);

    // The first moment with nothing left. The half-faded image was the last one drawn, so Stale
    // holds once more until Image answers null, and that null counts as drawn.
    const Time faded = kAt + Notices::kShown + Notices::kFading;
    EXPECT_EQ(notices.Text(faded), "");
    EXPECT_TRUE(notices.Stale(kPicture, faded)) << "drawn away once";
    EXPECT_EQ(notices.Image(kPicture, faded), nullptr);
    EXPECT_FALSE(notices.Stale(kPicture, faded));
    EXPECT_FALSE(notices.Stale(kPicture, faded + 1h)) << "and then never again";
}

// The step's notice goes with the pause's, while a saved file's stays. Steps and saves are checked
// at the very time they were made, so fading plays no part.
TEST(Notices, PlayingOnTakesAwayOnlyThePausesNotice) {
    Notices notices(kColours);
    notices.Paused(true, kAt);
    notices.Paused(false, kAt + 1s);
    EXPECT_EQ(notices.Text(kAt + 1s), "");
    notices.Stepped(kAt + 2s);
    notices.Paused(false, kAt + 2s);
    EXPECT_EQ(notices.Text(kAt + 2s), "");
    notices.Saved("saved here", kAt + 3s);
    notices.Paused(false, kAt + 3s);
    EXPECT_EQ(notices.Text(kAt + 3s), "saved here");
}

TEST(Notices, LiesAtTheTopOfThePictureInTheGamesTextAtItsMultiple) {
    // 144 characters with a single space and a run of 40 letters, to try how a long text is kept
    // within the picture's sides.
    const std::string path = "saved /home/someone/.local/share/zoklad/screenshots/long/long/long/long/long/" +
                             std::string(40, 'x') + "/zoklad-20270102-203352.png";
    for (const PictureRect picture : {PictureRect{0, 0, 320, 240}, PictureRect{0, 0, 640, 480},
                                      PictureRect{100, 40, 1280, 960}, PictureRect{0, 60, 3840, 2880}}) {
        SCOPED_TRACE(std::to_string(picture.w) + " wide");
        // Whole multiples of a 640-wide picture, never below one: 320 gives 0, raised to 1, then
        // 640 gives 1, 1280 gives 2 and 3840 gives 6.
        const int multiple = std::max(1, picture.w / 640);
        for (const std::string& text : {std::string("paused"), path}) {
            Notices notices(kColours);
            notices.Saved(text, kAt);
            const OverlayImage* image = notices.Image(picture, kAt);
            ASSERT_NE(image, nullptr);
            const PictureRect& a = image->area;
            EXPECT_GE(a.x, picture.x);
            EXPECT_LE(a.x + a.w, picture.x + picture.w);
            EXPECT_GT(a.y, picture.y);
            EXPECT_LT(a.y + a.h, picture.y + picture.h / 4);
            // Any number of lines passes: at multiple 2 one line is 32 + 16 = 48 high, two are 80,
            // and both leave 16 over 32.
            EXPECT_EQ(a.h % (16 * multiple), 8 * multiple) << "a line of text, and its margins";
            // The gaps left and right must be equal to the pixel, so what the notice leaves of the
            // picture's width has to be even.
            EXPECT_EQ(a.x - picture.x, picture.x + picture.w - (a.x + a.w)) << "in the middle";
            ASSERT_EQ(image->pixels.size(), static_cast<std::size_t>(a.w) * static_cast<std::size_t>(a.h));
            // Text in the game's light cyan, over its black.
            int lit = 0;
            for (const std::uint32_t pixel : image->pixels) lit += pixel == kColours[11];
            EXPECT_GT(lit, 0);
        }
    }
    // Drawn again for another picture.
    Notices notices(kColours);
    notices.Paused(true, kAt);
    // Called only to count as drawn at 640 by 480; without it the notice would be stale for any
    // picture, and the next check would prove nothing.
    notices.Image(kPicture, kAt);
    EXPECT_TRUE(notices.Stale({0, 0, 1280, 960}, kAt));
}

// The low image covers columns 0 to 3 of rows 0 and 1, the high one columns 2 to 5 of rows 1 and
// 2. Together they span 6 by 3, so a pixel is found at row * 6 + column.
TEST(OverlayStack, LaysEachImageOverTheOnesBelowAtItsOpacity) {
    OverlayImage low{{0, 0, 4, 2}, std::vector<std::uint32_t>(8, 0xff0000ffu), OverlayImage::kOpaque, 1};
    OverlayImage high{{2, 1, 4, 2}, std::vector<std::uint32_t>(8, 0xffff0000u), OverlayImage::kOpaque, 1};
    OverlayStack stack;
    EXPECT_EQ(stack.Over({nullptr, nullptr}), nullptr);
    const OverlayImage* both = stack.Over({&low, &high});
    ASSERT_NE(both, nullptr);
    EXPECT_EQ(both->area, (PictureRect{0, 0, 6, 3}));
    EXPECT_EQ(both->pixels[0], 0xff0000ffu);
    EXPECT_EQ(both->pixels[1 * 6 + 3], 0xffff0000u) << "the higher over the lower";
    EXPECT_EQ(both->pixels[2 * 6 + 0], 0u) << "clear where neither lies";
    const std::uint64_t version = both->version;
    EXPECT_EQ(stack.Over({&low, &high})->version, version) << "unchanged, not put together again";

    // Only the opacity changes, not the image's own version, and that alone must make the stack
    // put the picture together again.
    high.opacity = OverlayImage::kOpaque / 2;
    const OverlayImage* halfway = stack.Over({&low, &high});
    EXPECT_NE(halfway->version, version);
    // Column 3 of row 1, where both lie: about half red and half blue, near 0x7f each, with the
    // bound at 0x70 leaving room for rounding. The opaque image below keeps the alpha full.
    const std::uint32_t mixed = halfway->pixels[1 * 6 + 3];
    EXPECT_EQ(mixed >> 24, 0xffu);
    EXPECT_GT((mixed >> 16) & 0xffu, 0x70u);
    EXPECT_GT(mixed & 0xffu, 0x70u);
    EXPECT_EQ(halfway->pixels[2 * 6 + 5] >> 24, 0x7fu) << "half of the higher alone";

    // A null is passed over and adds nothing to the area, which stays at 2, 1 instead of reaching
    // back to the corner.
    EXPECT_EQ(stack.Over({nullptr, &high})->area, high.area);
}

}  // namespace
