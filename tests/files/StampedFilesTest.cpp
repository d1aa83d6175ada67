// Names stamped with the time, numbered where one is taken.
#include <gtest/gtest.h>

#include <ctime>

#include "files/StampedFiles.h"

namespace {

TEST(StampedFileName, TheTimeThenANumberForNamesTaken) {
    std::tm time{};
    time.tm_year = 2026 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 2;
    time.tm_hour = 3;
    time.tm_min = 4;
    time.tm_sec = 5;
    EXPECT_EQ(StampedFileName(time, 1, "png"), "zoklad-20260102-030405.png");
    EXPECT_EQ(StampedFileName(time, 2, "png"), "zoklad-20260102-030405-2.png");
    EXPECT_EQ(StampedFileName(time, 13, "png"), "zoklad-20260102-030405-13.png");
}

}  // namespace
