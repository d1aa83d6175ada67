// A run's checks as they are kept: the variables named once for the run, the
// progress where the run gives it, and check lines the game never writes
// refused as damaged.
#include <gtest/gtest.h>

#include <string>

#include "runs/RunFile.h"

namespace {

const std::string kHeader = "# zoklad run 1, Zok Lad 1.0.0\n";

// Gives `count` variables named from a upwards, each worth its index: Variables(3) is " a=0 b=1
// c=2". The leading space lets the text follow a check's hash directly. A count above 26 would run
// past the letters.
std::string Variables(int count) {
    std::string line;
    for (int i = 0; i < count; ++i)
        (line += ' ') += std::string(1, static_cast<char>('a' + i)) + "=" + std::to_string(i);
    return line;
}

// The first check settles the names and their order, and a later one may differ only in its
// values. A first check that names nothing binds the later ones too: a=1 after it is refused.
TEST(RunChecks, EveryCheckGivesTheFirstChecksVariablesAtMostSixteen) {
    struct Case {
        std::string run;
        std::string refused;  // empty: read
    };
    const Case cases[] = {
        {kHeader + "# check 0123456789abcdef" + Variables(16) + "\nx\n# check 0123456789abcdef" + Variables(16) + "\n",
         ""},
        {kHeader + "# check 0123456789abcdef\nx\n# check 0123456789abcdef\n", ""},
        {kHeader + "# check 0123456789abcdef" + Variables(17) + "\n",
         "r.keys: line 2: a check gives at most 16 variables, not 17"},
        {kHeader + "# check 0123456789abcdef a=1 b=2 a=3\n", "r.keys: line 2: a check names \"a\" twice"},
        {kHeader + "# check 0123456789abcdef a=1 b=2\nx\n# check 0123456789abcdef a=1\n",
         "r.keys: line 4: a check gives the variables the run's first check gives, in the same order"},
        {kHeader + "# check 0123456789abcdef\nx\n# check 0123456789abcdef a=1\n",
         "r.keys: line 4: a check gives the variables the run's first check gives, in the same order"},
        {kHeader + "# check 0123456789abcdef a=1 b=2\nx\n# check 0123456789abcdef b=2 a=1\n",
         "r.keys: line 4: a check gives the variables the run's first check gives, in the same order"},
    };
    for (const Case& c : cases) {
        const Result<RunScript> read = ParseRun(c.run, "r.keys");
        // An empty `refused` asks for a run that is read, and error() must then be empty as well,
        // so the same two comparisons serve both kinds of case.
        EXPECT_EQ(read.ok(), c.refused.empty()) << c.run;
        EXPECT_EQ(read.error(), c.refused) << c.run;
    }
    // Each check keeps its own values under the names the first gave.
    const Result<RunScript> read =
        ParseRun(kHeader + "# check 0000000000000001 a=1 b=2\nx\n# check 0000000000000002 a=3 b=4\n", "r.keys");
    ASSERT_TRUE(read.ok()) << read.error();
    // The hash is read as hex, so fifteen zeros and a 1 give 1. Without keys= and time= the
    // check's progress is nullopt, not zero.
    EXPECT_EQ(read->checks.Check(0), (GameCheck{1, {{"a", 1}, {"b", 2}}, std::nullopt}));
    EXPECT_EQ(read->checks.Check(1), (GameCheck{2, {{"a", 3}, {"b", 4}}, std::nullopt}));
}

// keys= and time= come last, both or neither, and as the run's first check has them.
TEST(RunChecks, TheProgressComesLastInEveryCheckOrInNone) {
    const std::string check = "# check 0123456789abcdef a=1";
    struct Case {
        std::string run;
        std::string refused;  // empty: read
    };
    const Case cases[] = {
        {kHeader + check + " keys=0 time=0:00.00\nx\n" + check + " keys=1 time=0:00.371\n", ""},
        {kHeader + "# check 0123456789abcdef keys=0 time=0:00.00\n", ""},
        {kHeader + check + " keys=0\n", "r.keys: line 2: a check gives keys= and then time=, after its variables"},
        {kHeader + check + " time=0:00.00 keys=0\n",
         "r.keys: line 2: a check gives keys= and then time=, after its variables"},
        {kHeader + check + " keys=0 time=0:00.00 b=2\n",
         "r.keys: line 2: a check gives keys= and then time=, after its variables"},
        {kHeader + check + " keys=0 time=0:00.00 keys=0 time=0:00.00\n",
         "r.keys: line 2: a check gives keys= and time= once each"},
        {kHeader + check + " keys=-1 time=0:00.00\n", "r.keys: line 2: a check's keys= is a count of keys, not \"-1\""},
        {kHeader + check + " keys=1e3 time=0:00.00\n",
         "r.keys: line 2: a check's keys= is a count of keys, not \"1e3\""},
        {kHeader + check + " keys=0 time=0:00.370\n",
         "r.keys: line 2: a check's time= is a time such as 0:41.37, not \"0:00.370\""},
        {kHeader + check + " keys=0 time=41.37\n",
         "r.keys: line 2: a check's time= is a time such as 0:41.37, not \"41.37\""},
        {kHeader + check + " keys=0 time=0:00.00\nx\n" + check + "\n",
         "r.keys: line 4: every check of a run gives keys= and time=, or none does"},
        {kHeader + check + "\nx\n" + check + " keys=1 time=0:00.00\n",
         "r.keys: line 4: every check of a run gives keys= and time=, or none does"},
        // The key between two checks deleted: the game takes one check after a key.
        {kHeader + check + " keys=0 time=0:00.00\n" + check + " keys=1 time=0:00.00\n",
         "r.keys: line 3: the run has a key fewer than its checks expect"},
        {kHeader + check + "\n" + check + "\n", "r.keys: line 3: a second check after the same key"},
    };
    for (const Case& c : cases) {
        const Result<RunScript> read = ParseRun(c.run, "r.keys");
        EXPECT_EQ(read.ok(), c.refused.empty()) << c.run;
        EXPECT_EQ(read.error(), c.refused) << c.run;
    }
    // The loop kept nothing of what it read, so the first case is parsed again to look at its
    // values.
    const Result<RunScript> read = ParseRun(cases[0].run, "r.keys");
    ASSERT_TRUE(read.ok()) << read.error();
    EXPECT_EQ(read->checks.Check(0), (GameCheck{0x0123456789abcdef, {{"a", 1}}, GameProgress{0, 0}}));
    // The time is kept in microseconds: 0:00.371 becomes 371'000.
    EXPECT_EQ(read->checks.Check(1), (GameCheck{0x0123456789abcdef, {{"a", 1}}, GameProgress{1, 371'000}}));
}

}  // namespace
