// The game's time as it is shown and as check lines hold it, and read back.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "messages/GameTime.h"

namespace {

TEST(GameTime, ShownInHundredthsRoundedDownPastAnHourWithHours) {
    struct Case {
        std::uint64_t delayTotal;
        const char* shown;
        const char* exact;
    };
    // The counts are microseconds. UINT64_MAX is 5124095576 whole hours and 109.551615 seconds
    // over, hence 01:49.551615; minutes take two digits once hours stand before them.
    const Case cases[] = {
        {0, "0:00.00", "0:00.00"},
        {1, "0:00.00", "0:00.000001"},
        {9'999, "0:00.00", "0:00.009999"},
        {10'000, "0:00.01", "0:00.01"},
        {41'370'000, "0:41.37", "0:41.37"},
        {41'371'000, "0:41.37", "0:41.371"},
        {41'379'999, "0:41.37", "0:41.379999"},
        {59'999'999, "0:59.99", "0:59.999999"},
        {60'000'000, "1:00.00", "1:00.00"},
        {754'020'000, "12:34.02", "12:34.02"},
        {3'599'999'999, "59:59.99", "59:59.999999"},
        {3'600'000'000, "1:00:00.00", "1:00:00.00"},
        {3'723'040'000, "1:02:03.04", "1:02:03.04"},
        {360'000'000'000, "100:00:00.00", "100:00:00.00"},
        {UINT64_MAX, "5124095576:01:49.55", "5124095576:01:49.551615"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GameTimeText(c.delayTotal), c.shown) << c.delayTotal;
        // Exact drops trailing zeros but keeps at least two decimals: 41'371'000 ends in .371,
        // 60'000'000 in .00.
        EXPECT_EQ(GameTimeText(c.delayTotal, TimeDigits::Exact), c.exact) << c.delayTotal;
        // Only the exact form is read back: 41'370'000 and 41'379'999 both show as 0:41.37, so the
        // short form cannot tell them apart.
        EXPECT_EQ(ParseGameTime(c.exact), c.delayTotal) << c.exact;
    }
}

// A time has one spelling: 0:41.370 has a spare zero, and 60:00.00 is written 1:00:00.00. The
// 5124095576-hour text is one microsecond past UINT64_MAX, so a value too large must give nullopt
// and not wrap round.
TEST(GameTime, ReadOnlyAsItIsWritten) {
    // clang-format off
    const char* const others[] = {
        "", "0:41", "0:41.3", "0:41.370", "0:41.1234567", "00:41.37", "0:41.37 ", " 0:41.37", "0:75.00", "60:00.00",
        "0:00:41.37", "01:00:00.00", "1:0:00.00", "1:00:00:00.00", "-0:01.00", "+0:01.00", "0:01,00", "0:0x.00",
        "1e3:00.00", "0:41.3a", "5124095576:01:49.551616", "99999999999999999999:00.00"};
    // clang-format on
    for (const char* other : others) EXPECT_EQ(ParseGameTime(other), std::nullopt) << other;
}

}  // namespace
