// Keys by where they are: by name, as on a US keyboard, and by the browser's code.
#include <gtest/gtest.h>

#include <string_view>

#include "window/KeyPlaces.h"

namespace {

TEST(KeyPlaces, PlacesByNameAndByTheBrowsersCode) {
    EXPECT_EQ(PlaceNamed("d"), PlaceNamed("D"));
    EXPECT_EQ(PlaceOfCode("KeyD"), PlaceNamed("D"));
    EXPECT_EQ(PlaceOfCode("Numpad8"), PlaceNamed("keypad8"));
    EXPECT_EQ(PlaceOfCode("Escape"), PlaceNamed("Esc"));
    EXPECT_EQ(PlaceName(PlaceOfCode("BracketLeft")), "LeftBracket");
    for (const char* nameless : {"Shift", "ShiftLeft", "PrintScreen", "", "KeyD"}) {
        EXPECT_EQ(PlaceNamed(nameless), kNoPlace) << nameless;
    }
    for (const char* codeless : {"ShiftLeft", "ControlRight", "CapsLock", "PrintScreen", "D", ""}) {
        EXPECT_EQ(PlaceOfCode(codeless), kNoPlace) << codeless;
    }
    EXPECT_EQ(PlaceName(kNoPlace), "");
    // Every place with a name goes back to it by its name.
    for (int place = 1; place < 256; ++place) {
        const std::string_view name = PlaceName(place);
        if (!name.empty()) {
            EXPECT_EQ(PlaceNamed(name), place) << name;
        }
    }
}

}  // namespace
