// How many replays --verify runs at once: the processors the program may use,
// not the machine's.
#include <gtest/gtest.h>
#include <sched.h>

#include <optional>
#include <string>

#include "files/UsableProcessors.h"
#include "tests/TestSupport.h"

namespace {

// Checks the count from two sides: limit texts go through the parser as a table, then the live
// count is held against the process's affinity mask, before and after a child narrows it.
TEST(ProcessorsOfLimit, ReadsCgroupsLimitsRoundedUp) {
    struct Case {
        std::string limit;
        std::optional<std::size_t> processors;
    };
    // Quota over period, rounded up: 150000 over 100000 gives 2, and 1 over 1000000 gives 1, not
    // 0. "max", a negative quota, a zero period or a wrong number of fields gives no count.
    const Case cases[] = {
        {"200000 100000", 2}, {"150000 100000", 2}, {"50000 100000", 1}, {"100000 100000", 1},
        {"1 1000000", 1},     {"max 100000", {}},   {"-1 100000", {}},   {"", {}},
        {"100000", {}},       {"x 100000", {}},     {"100000 0", {}},    {"100000 100000 5", {}},
    };
    for (const Case& c : cases) EXPECT_EQ(ProcessorsOfLimit(c.limit), c.processors) << '"' << c.limit << '"';
}

TEST(UsableProcessors, AreThoseTheAffinityLeaves) {
    cpu_set_t mine;
    ASSERT_EQ(sched_getaffinity(0, sizeof mine, &mine), 0);
    EXPECT_GE(UsableProcessors(), 1u);
    EXPECT_LE(UsableProcessors(), static_cast<std::size_t>(CPU_COUNT(&mine)));
    // Narrowed in a child, so this process keeps its own mask.
    ForkedChild one(std::nullopt, [&mine] {
        cpu_set_t first;
        CPU_ZERO(&first);
        // Takes the first processor already in the mask, as processor 0 may not be in it.
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
            if (!CPU_ISSET(cpu, &mine)) continue;
            CPU_SET(cpu, &first);
            break;
        }
        return sched_setaffinity(0, sizeof first, &first) == 0 && UsableProcessors() == 1;
    });
    EXPECT_EQ(one.Finish(), 0);
}

}  // namespace
