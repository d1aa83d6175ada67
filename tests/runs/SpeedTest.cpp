// The speed factor as --speed and the page's #speed= read it: each row a case.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "runs/Speed.h"

namespace {

// Holds each text against the speed it must read as, or against its refusal with the exact
// message. The rows become separate tests, each labelled with its name.
struct SpeedCase {
    const char* name;
    const char* text;
    // Zero can stand for a refusal because it lies below the lowest accepted speed, 0.01.
    double speed;  // 0: refused
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// SpeedCase.
void PrintTo(const SpeedCase& row, std::ostream* os) { *os << row.name; }

class Speed : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(Speed, IsADecimalFromAHundredthToAHundred) {
    const SpeedCase& row = GetParam();
    const Result<double> speed = ParseSpeed(row.text);
    if (row.speed == 0) {
        // The dereference after << runs only when the assertion fails, which is when there is a
        // value to print.
        ASSERT_FALSE(speed.ok()) << *speed;
        EXPECT_EQ(speed.error(),
                  "needs a number from 0.01 to 100 (such as 2 or 0.5), not \"" + std::string(row.text) + "\"");
    } else {
        ASSERT_TRUE(speed.ok()) << speed.error();
        // Compared exactly, so "1e-2" must give the very double that 0.01 gives.
        EXPECT_EQ(*speed, row.speed);
    }
}

// Names must be unique and hold only letters, digits and underscores, since they end up in test
// names.
const SpeedCase kSpeeds[] = {
    {"whole", "2", 2},          {"half", "0.5", 0.5},
    {"slowest", "0.01", 0.01},  {"slowest_with_exponent", "1e-2", 0.01},
    {"fastest", "100", 100},    {"fastest_with_exponent", "1E+2", 100},
    {"point_first", ".5", 0.5}, {"point_last", "2.", 2},
    {"tiny", "1e-300", 0},      {"subnormal", "5e-324", 0},
    {"huge", "1e300", 0},       {"overflowing", "1e999", 0},
    {"hexadecimal", "0x10", 0}, {"a_billion", "1e9", 0},
    {"too_slow", "0.0001", 0},  {"just_too_fast", "100.000001", 0},
    {"zero", "0", 0},           {"negative", "-2", 0},
    {"plus_sign", "+2", 0},     {"infinity", "inf", 0},
    {"not_a_number", "nan", 0}, {"empty", "", 0},
    {"point_alone", ".", 0},    {"exponent_alone", "2e", 0},
    {"leading_blank", " 2", 0}, {"trailing_blank", "2 ", 0},
    {"comma", "1,5", 0},        {"words", "fast", 0},
};

INSTANTIATE_TEST_SUITE_P(Rows, Speed, ::testing::ValuesIn(kSpeeds),
                         [](const ::testing::TestParamInfo<SpeedCase>& row) { return std::string(row.param.name); });

}  // namespace
