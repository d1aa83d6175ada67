// The game's check: its bytes and its text, and a difference named, in the
// variables, the progress or the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "runs/GameCheck.h"
#include "tests/TestSupport.h"

namespace {

const StateFields kFields = {{"stage", 1},     {"briefed", 1}, {"heroX", 315}, {"heroY", 20.5f},
                             {"boxKilled", 0}, {"escaped", 0}, {"stance", 1},  {"facing", 2}};

std::string LittleEndian(float value) {
    std::uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    std::string bytes;
    for (int i = 0; i < 4; ++i) bytes += static_cast<char>(bits >> (8 * i));
    return bytes;
}

TEST(GameCheck, HashesTheBytesDocsRunsMdGivesInTheirOrder) {
    Screen screen;
    screen.SetScreenMode();
    screen.SetTextColour(11);
    screen.PrintLine("BRIEF");
    screen.DrawLine(0, 479, 639, 0, 12);
    std::string bytes;
    for (const auto& [name, value] : kFields) bytes += LittleEndian(value);
    bytes.append(reinterpret_cast<const char*>(screen.Pixels().data()), screen.Pixels().size());
    for (std::string row : screen.TextRows()) {
        row.resize(80, ' ');
        bytes += row;
    }
    bytes += static_cast<char>(11);
    bytes += static_cast<char>(2);  // the cursor's row: the one after BRIEF
    bytes += static_cast<char>(1);
    ASSERT_EQ(bytes.size(), 32u + 640 * 480 + 30 * 80 + 3);
    const GameCheck check = CheckOf(kFields, screen);
    EXPECT_EQ(check.hash, XXH3_64bits(bytes.data(), bytes.size()));
    EXPECT_EQ(check.fields, kFields);
    // Any one variable, pixel or character changes it.
    StateFields moved = kFields;
    moved[2].second = 316;
    EXPECT_NE(CheckOf(moved, screen).hash, check.hash);
    Screen other = screen;
    other.SetPixel(320, 240, 12);
    EXPECT_NE(CheckOf(kFields, other).hash, check.hash);
}

TEST(GameCheck, WrittenAsSixteenLowerCaseHexDigits) {
    EXPECT_EQ(HashText(0x8f4d4fb348e4427fULL), "8f4d4fb348e4427f");
    EXPECT_EQ(HashText(0x1ULL), "0000000000000001");
    EXPECT_EQ(ParseHashText("8f4d4fb348e4427f"), 0x8f4d4fb348e4427fULL);
    for (const char* bad : {"8F4D4FB348E4427F", "8f4d4fb348e4427", "8f4d4fb348e4427f0", "8f4d4fb348e4427g", ""}) {
        EXPECT_EQ(ParseHashText(bad), std::nullopt) << bad;
    }
}

TEST(GameCheck, ADifferenceNamesTheVariablesElseTheScreen) {
    GameCheck recorded{1, kFields, std::nullopt};
    GameCheck now{1, kFields, std::nullopt};
    EXPECT_EQ(CheckDifference(recorded, now), std::nullopt);
    now.hash = 2;
    EXPECT_EQ(CheckDifference(recorded, now), "the screen differs (check 0000000000000001 \u2260 0000000000000002)");
    now.fields[2].second = 320;
    now.fields[6].second = 0;
    EXPECT_EQ(CheckDifference(recorded, now), "heroX 315 \u2260 320, stance 1 \u2260 0");
    // A value edited under the right hash differs as much as a wrong hash.
    recorded.fields[2].second = 999;
    EXPECT_EQ(CheckDifference(recorded, GameCheck{1, kFields, std::nullopt}), "heroX 999 \u2260 315");
    // A recording may give fewer variables than the game has, not others.
    EXPECT_EQ(CheckDifference({1, {{"heroX", 315}}, std::nullopt}, {1, kFields, std::nullopt}), std::nullopt);
    EXPECT_EQ(CheckDifference({1, {{"lives", 3}}, std::nullopt}, {1, kFields, std::nullopt}),
              "the game has no variable \"lives\"");
}

// The progress is held to as the variables are, where the recording gives it:
// a run made before checks gave it holds without.
TEST(GameCheck, ADifferenceInTheProgressIsTheKeysCountElseTheTime) {
    const GameCheck now{1, kFields, GameProgress{100, 41'380'000}};
    struct Case {
        GameCheck recorded;
        std::optional<std::string> said;
    };
    const Case cases[] = {
        {{1, kFields, GameProgress{100, 41'380'000}}, std::nullopt},
        {{1, kFields, std::nullopt}, std::nullopt},
        {{1, kFields, GameProgress{100, 41'370'000}}, "time 0:41.37 \u2260 0:41.38"},
        {{1, kFields, GameProgress{100, 41'380'001}}, "time 0:41.380001 \u2260 0:41.38"},
        {{2, {{"heroX", 316}}, GameProgress{100, 41'370'000}}, "heroX 316 \u2260 315, time 0:41.37 \u2260 0:41.38"},
        // Taken after other keys, nothing else it differs in is said.
        {{2, {{"heroX", 316}}, GameProgress{101, 0}}, "the run has a key fewer than its checks expect"},
        {{1, kFields, GameProgress{99, 41'380'000}}, "the run has a key more than its checks expect"},
        {{1, kFields, GameProgress{1'100, 41'380'000}}, "the run has 1,000 keys fewer than its checks expect"},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckDifference(c.recorded, now), c.said) << c.said.value_or("none");
}

}  // namespace
