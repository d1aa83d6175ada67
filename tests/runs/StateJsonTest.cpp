// The game's state as JSON: the text and the numbers read back as they were,
// the time as it is shown, and the splits.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "runs/StateJson.h"
#include "tests/TestSupport.h"

namespace {

using namespace std::string_literals;

// The state of a screen with the given rows printed on it, parsed back.
nlohmann::json StateWithRows(const std::vector<std::string>& rows, const StateFields& fields = {}) {
    // Each row gets its own PrintLine on a fresh screen, so printed row i is element i of the
    // state's text. Parsing throws on malformed JSON.
    Screen screen;
    for (const std::string& row : rows) screen.PrintLine(row);
    return nlohmann::json::parse(StateJson({fields, false, 0, {}}, screen));
}

TEST(StateJsonText, QuotesBackslashesAndControlCharactersReadBackAsTheScreenShowsThem) {
    struct Case {
        std::string printed, shown;  // the screen shows what it cannot print as spaces
    };
    // One byte gives one space: \xc3, \xa9, the real space and \xff make the four after caf. The s
    // suffix on the nul case keeps the bytes after \0, where a plain literal would end. Trailing
    // spaces are trimmed from a row, leading ones kept.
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
    // Indexing a const nlohmann::json array past its end is undefined, so the count must hold
    // before the loops run. Rows left unprinted are present as empty strings.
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
    // JSON forbids raw control characters inside a string, so a name written unescaped makes the
    // parse throw here.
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
    // The shorter spelling wins and a tie goes to the plain one: 10000 and 1e+04 both take five
    // characters, so 10000 stays, while 100000 takes six against five for 1e+05. Digits stop once
    // they pick out the float: the smallest denormal, about 1.4e-45, is written 1e-45.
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
        const std::string json = StateJson({{{"v", c.value}}, false, 0, {}}, Screen());
        const std::string prefix = R"({"v": )";
        ASSERT_EQ(json.substr(0, prefix.size()), prefix) << json;
        EXPECT_EQ(json.substr(prefix.size(), json.find(',') - prefix.size()), c.written) << c.value;
        const float back = nlohmann::json::parse(json).at("v").get<float>();
        EXPECT_EQ(back, c.value) << c.written;
        EXPECT_EQ(std::strtof(c.written.c_str(), nullptr), c.value) << c.written;
        // -0 equals 0, so the comparisons above pass even with the sign lost. It is read from the
        // text because the JSON parser takes -0 as an integer, which has no signed zero.
        EXPECT_EQ(std::signbit(std::strtof(c.written.c_str(), nullptr)), std::signbit(c.value)) << c.written;
    }
}

TEST(StateJsonNumbers, ValuesJsonCannotHoldAreNull) {
    for (const float value : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                              -std::numeric_limits<float>::infinity()}) {
        const nlohmann::json state = nlohmann::json::parse(StateJson({{{"v", value}}, false, 0, {}}, Screen()));
        EXPECT_TRUE(state.at("v").is_null()) << value;
    }
}

TEST(StateJsonTime, TheTimeAsShownBesideItsDelaysAndEachSplitWithItsKey) {
    const nlohmann::json state = nlohmann::json::parse(StateJson(
        {{}, true, 6'515'000, {{SplitKind::BoxKilled, 25, 4'646'000}, {SplitKind::Quit, 34, 6'515'000}}}, Screen()));
    // Delays count millionths of a second, and what lies below a hundredth is cut off, not
    // rounded: 6,515,000 shows as 0:06.51, and the split at 4,646,000 as 0:04.64 rather than
    // 0:04.65.
    EXPECT_EQ(state.at("time"), "0:06.51");
    EXPECT_EQ(state.at("delayTotal"), 6'515'000);
    // Both sides are parsed, so spacing and member order do not count, while the order of the
    // splits does.
    EXPECT_EQ(state.at("splits"), nlohmann::json::parse(R"([
        {"split": "box killed", "key": 25, "time": "0:04.64", "delayTotal": 4646000},
        {"split": "quit", "key": 34, "time": "0:06.51", "delayTotal": 6515000}])"));
}

}  // namespace
