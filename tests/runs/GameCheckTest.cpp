// The game's check and its state: the check's bytes and its text, a difference
// named, and the state's JSON, its text and numbers read back as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#define XXH_INLINE_ALL
#include <xxhash.h>

#include "runs/GameCheck.h"
#include "tests/TestSupport.h"

namespace {

using namespace std::string_literals;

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
    GameCheck recorded{1, kFields};
    GameCheck now{1, kFields};
    EXPECT_EQ(CheckDifference(recorded, now), std::nullopt);
    now.hash = 2;
    EXPECT_EQ(CheckDifference(recorded, now), "the screen differs (check 0000000000000001 \u2260 0000000000000002)");
    now.fields[2].second = 320;
    now.fields[6].second = 0;
    EXPECT_EQ(CheckDifference(recorded, now), "heroX 315 \u2260 320, stance 1 \u2260 0");
    // A value edited under the right hash differs as much as a wrong hash.
    recorded.fields[2].second = 999;
    EXPECT_EQ(CheckDifference(recorded, GameCheck{1, kFields}), "heroX 999 \u2260 315");
    // A recording may give fewer variables than the game has, not others.
    EXPECT_EQ(CheckDifference({1, {{"heroX", 315}}}, {1, kFields}), std::nullopt);
    EXPECT_EQ(CheckDifference({1, {{"lives", 3}}}, {1, kFields}), "the game has no variable \"lives\"");
}

// The state of a screen with the given rows printed on it, parsed back.
nlohmann::json StateWithRows(const std::vector<std::string>& rows, const StateFields& fields = {}) {
    Screen screen;
    for (const std::string& row : rows) screen.PrintLine(row);
    return nlohmann::json::parse(StateJson({fields, false, 0}, screen));
}

TEST(StateJsonText, QuotesBackslashesAndControlCharactersReadBackAsTheScreenShowsThem) {
    struct Case {
        std::string printed, shown;  // the screen shows what it cannot print as spaces
    };
    const Case cases[] = {
        {R"(say "hi")", R"(say "hi")"},
        {R"(C:\ZOK\LAD.EXE)", R"(C:\ZOK\LAD.EXE)"},
        {R"(\"quoted\" and a last \)", R"(\"quoted\" and a last \)"},
        {R"(")", R"(")"},
        {"tab\there", "tab here"},
        {"line\nbreak\rreturn", "line break return"},
        {"nul\0and\x01\x1f\x7f!"s, "nul and   !"},
        {"\x1b[31mred\x1b[0m", " [31mred [0m"},
        {"caf\xc3\xa9 \xff!", "caf    !"},
        {"  indented, then trailing spaces  ", "  indented, then trailing spaces"},
        {std::string(40, '"') + std::string(40, '\\'), std::string(40, '"') + std::string(40, '\\')},  // a full row
    };
    std::vector<std::string> printed;
    for (const Case& c : cases) printed.push_back(c.printed);
    const nlohmann::json state = StateWithRows(printed);
    const nlohmann::json& text = state.at("text");
    ASSERT_EQ(text.size(), 30u);
    for (std::size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(text[i], cases[i].shown) << i;
    for (std::size_t i = std::size(cases); i < 30; ++i) EXPECT_EQ(text[i], "") << i;
}

TEST(StateJsonText, NamesWithControlCharactersAreEscapedToo) {
    // The screen never lets a control character into a row; names are the other
    // strings the state holds.
    const std::string names[] = {"tab\tand\nnewline", "\0\x01\x1f\x7f"s, "quote\" back\\slash"};
    StateFields fields;
    for (const std::string& name : names) fields.emplace_back(name, 1.0f);
    const nlohmann::json state = StateWithRows({}, fields);
    for (const std::string& name : names) {
        ASSERT_TRUE(state.contains(name)) << nlohmann::json(name).dump();
        EXPECT_EQ(state.at(name), 1);
    }
}

TEST(StateJsonNumbers, FloatsAreWrittenShortestAndPlainlyAndReadBackTheSame) {
    struct Case {
        float value;
        std::string written;
    };
    const Case cases[] = {
        {70, "70"},
        {20.5f, "20.5"},
        {0.1f, "0.1"},
        {-1.2f, "-1.2"},
        {1.0f / 3, "0.33333334"},
        {0.001f, "0.001"},  // as long as 1e-03: plain wins
        {1e-5f, "1e-05"},   // shorter than 0.00001
        {10000, "10000"},
        {100000, "1e+05"},
        {16777216, "16777216"},
        {123456792, "123456792"},  // the float nearest 123456789
        {1e20f, "1e+20"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {-0.0f, "-0"},
    };
    for (const Case& c : cases) {
        const std::string json = StateJson({{{"v", c.value}}, false, 0}, Screen());
        const std::string prefix = R"({"v": )";
        ASSERT_EQ(json.substr(0, prefix.size()), prefix) << json;
        EXPECT_EQ(json.substr(prefix.size(), json.find(',') - prefix.size()), c.written) << c.value;
        const float back = nlohmann::json::parse(json).at("v").get<float>();
        EXPECT_EQ(back, c.value) << c.written;
        EXPECT_EQ(std::strtof(c.written.c_str(), nullptr), c.value) << c.written;
        EXPECT_EQ(std::signbit(std::strtof(c.written.c_str(), nullptr)), std::signbit(c.value)) << c.written;
    }
}

TEST(StateJsonNumbers, ValuesJsonCannotHoldAreNull) {
    for (const float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()}) {
        const nlohmann::json state = nlohmann::json::parse(StateJson({{{"v", value}}, false, 0}, Screen()));
        EXPECT_TRUE(state.at("v").is_null()) << value;
    }
}

}  // namespace
