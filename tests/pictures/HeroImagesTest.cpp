// The captured poses, pixel for pixel, against the hero's picture table.
#include <array>
#include <string>

#include "tests/TestSupport.h"

namespace {

// "." colour 0, "1" colour 1, "b" colour 11 (the cigarette); image rows 0 to 25.
struct Picture {
    const char* name;
    // The address of the global pose, not its contents: the table is set up before any test runs,
    // while the images are built in SetUp, so they must be read through the pointer at test time.
    const ImageArray* image;
    // Top row first, 11 characters to a row. A list shorter than 26 would still compile, with null
    // pointers for the missing rows, and comparing a string with those is undefined: give every
    // picture all its rows.
    std::array<const char*, 26> rows;
};

// clang-format off
const Picture kPictures[] = {
    {"strideLeftImg", &strideLeftImg, {
        "...11111...",
        "..1.....1..",
        ".1.......1.",
        "1.........1",
        "1..1.1....1",
        "1.........1",
        "1.........1",
        "1.b.......1",
        ".b.......1.",
        "b.1.....1..",
        "11111111111",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        "111111.....",
        "1.....1....",
        "1......1...",
        "1.......1..",
        "1........1.",
        "1.........1",
    }},
    {"strideRightImg", &strideRightImg, {
        "...11111...",
        "..1.....1..",
        ".1.......1.",
        "1.........1",
        "1....1.1..1",
        "1.........1",
        "1.........1",
        "1.......b.1",
        ".1.......b.",
        "..1.....1.b",
        "11111111111",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....111111",
        "....1.....1",
        "...1......1",
        "..1.......1",
        ".1........1",
        "1.........1",
    }},
    {"tumbleImg", &tumbleImg, {
        "1.......1..",
        "1......1...",
        "1......1...",
        "1.....1....",
        "1.....1....",
        "111111.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        "11111111111",
        "..1.....1..",
        ".1.......1.",
        "1.........1",
        "1.........1",
        "1.........1",
        "1.........1",
        "1..1.1....1",
        ".1.......1.",
        "..1.....1..",
        "...11111...",
    }},
    {"standLeftImg", &standLeftImg, {
        "...11111...",
        "..1.....1..",
        ".1.......1.",
        "1.........1",
        "1..1.1....1",
        "1.........1",
        "1.........1",
        "1.b.......1",
        ".b.......1.",
        "b.1.....1..",
        "...11111...",
        "....111....",
        "...1.1.1...",
        "..1..1..1..",
        ".1...1...1.",
        "1....1....1",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        "....1.1....",
        "...1...1...",
        "..1.....1..",
        ".1.......1.",
        "1.........1",
    }},
    {"standRightImg", &standRightImg, {
        "...11111...",
        "..1.....1..",
        ".1.......1.",
        "1.........1",
        "1....1.1..1",
        "1.........1",
        "1.........1",
        "1.......b.1",
        ".1.......b.",
        "..1.....1.b",
        "...11111...",
        "....111....",
        "...1.1.1...",
        "..1..1..1..",
        ".1...1...1.",
        "1....1....1",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        "....1.1....",
        "...1...1...",
        "..1.....1..",
        ".1.......1.",
        "1.........1",
    }},
    {"blastImg", &blastImg, {
        "...11111...",
        "..1.....1..",
        ".1.......1.",
        "1.........1",
        "1...1.1...1",
        "1.........1",
        "1.........1",
        "1.......b.1",
        ".1.......b.",
        "..1.....1.b",
        "11111111111",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        ".....1.....",
        "....1.1....",
        "...1...1...",
        "..1.....1..",
        ".1.......1.",
        "1.........1",
    }},
};
// clang-format on

class HeroImagesTest : public GameTest {};

// Stamps each pose on an empty screen, reads the pixels back as the table's characters and
// compares row by row, so a failure prints the wrong row beside the right one. blankImg is not in
// the table; the next test covers it.
TEST_F(HeroImagesTest, EveryPoseMatchesItsPicture) {
    for (const Picture& picture : kPictures) {
        // The stamp is an Xor, which shows an image's own colours only over colour 0. Without the
        // clearing, each pose would mix with the one before it: colour 1 over colour 1 gives 0.
        ClearScreen();
        Stamp(100, 100, *picture.image, StampAction::Xor);
        for (int j = 0; j < 26; ++j) {
            std::string row;
            for (int i = 0; i < 11; ++i) {
                const int c = ReadPixel(static_cast<float>(100 + i), static_cast<float>(100 + j));
                // A colour outside the table's three becomes '?', which no picture contains, so it
                // fails the comparison instead of passing for a known colour.
                row += c == 0 ? '.' : c == 1 ? '1' : c == 11 ? 'b' : '?';
            }
            EXPECT_EQ(row, picture.rows[j]) << picture.name << " row " << j;
        }
        // Every pixel the stamp set lies inside its 11 × 26 rectangle.
        const int setOnScreen = 640 * 480 - CountColour(0);
        // The corners are inclusive, so the rectangle holds 11 × 26 = 286 pixels. A stray pixel
        // outside it raises the count for the whole screen but not this one, and the two then
        // differ.
        const int setInRectangle = 286 - CountColour(0, 100, 100, 110, 125);
        EXPECT_EQ(setOnScreen, setInRectangle) << picture.name;
    }
}

TEST_F(HeroImagesTest, BlankIsAllBlackAndTheBuildLeavesTheScreenClear) {
    EXPECT_EQ(CountColour(0), 640 * 480);  // BuildImages ran in SetUp
    // And with colour 0 gives 0 whatever lies below, which only shows on a screen that is not
    // black already, so all of it is first filled with colour 15.
    Block(0, 0, 639, 479, 15);
    Stamp(200, 200, blankImg, StampAction::And);
    EXPECT_EQ(CountColour(0), 286);
    // The same 286 on the whole screen and inside the rectangle: the stamp blackened all of its
    // own area and nothing beyond it.
    EXPECT_EQ(CountColour(0, 200, 200, 210, 225), 286);
}

TEST_F(HeroImagesTest, TheBuildStartsOnTheBriefingWithoutClearing) {
    // The briefing's two rows stay clear of the capture rectangle, so the images
    // come out the same with them on the screen.
    const ImageArray before = strideLeftImg;
    PrintLine("BRIEF");
    PrintLine("KILL THE BOX, THEN ZOK JUMP TO SAFETY!!!1!1!!");
    // All seven arguments have the same type, so two in the wrong order would still compile and
    // leave poses swapped. The images are built anew over those from SetUp; the first is then held
    // to the copy taken before.
    BuildImages(strideLeftImg, strideRightImg, blankImg, tumbleImg, standLeftImg, standRightImg, blastImg);
    EXPECT_TRUE(SameImage(strideLeftImg, before));
    // The two printed lines are gone as well: the build does not clear the screen first, but it
    // leaves it clear.
    EXPECT_EQ(CountColour(0), 640 * 480);
}

}  // namespace
