// A kept run's line of keys and outcome, read back from the run as it is kept.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "runs/KeptRunLine.h"
#include "runs/RunFile.h"

namespace {

TEST(KeptRunLine, IsReadBackFromTheRunItIsKeptIn) {
    const KeptRunSummary summary{230, "won in 0:41.37, then quit at 0:44.02"};
    const std::string run = "# zoklad run 2, Zok Lad 1.0.0\n# check 0123456789abcdef stage=1\nEnter\n";
    EXPECT_EQ(ReadKeptRunLine(WithHeaderLines(run, KeptRunLine(summary))), summary);
    const std::string crlf = "# zoklad run 2\r\n# kept: 3 keys, quit at 0:01.00\r\nEnter\r\n";
    EXPECT_EQ(ReadKeptRunLine(crlf), (KeptRunSummary{3, "quit at 0:01.00"}));
    for (const char* other : {"", "# zoklad run 2\n", "# zoklad run 2\n# check 0123456789abcdef\n",
                              "# zoklad run 2\n# kept: many keys, won\n", "# kept: 3 keys, won\n"}) {
        EXPECT_EQ(ReadKeptRunLine(other), std::nullopt) << other;
    }
}

}  // namespace
