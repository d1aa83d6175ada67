// A standard descriptor closed at the start: /dev/null stands in for it, and an
// output named by it is refused rather than written to /dev/null.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/TestSupport.h"

namespace {

TEST(ClosedStandardOutput, IsNoOutputByAnyOfItsNames) {
    const ScratchFolder scratch;
    const std::string record = (scratch / "run.keys").string();
    struct Case {
        std::string path;
        int status;
    };
    const Case cases[] = {
        {"/dev/stdout", 2},
        {"/dev/fd/1", 2},
        {"/proc/self/fd/1", 2},
        // Named by its own name, /dev/null is what was asked for.
        {"/dev/null", 0},
    };
    for (const Case& c : cases) {
        ProgramSetUp closed;
        closed.closed = {1};
        const ProgramRun run =
            RunProgram({"--headless", "--keys", "Space", "--state", c.path, "--record", record}, closed);
        EXPECT_EQ(run.status, c.status) << c.path << ": " << run.err;
        if (c.status == 0) continue;
        EXPECT_EQ(run.err, "zoklad: --state: cannot write \"" + c.path +
                               "\": the descriptor it names was closed when the game started\n");
        EXPECT_FALSE(std::filesystem::exists(record)) << c.path;
    }
    // Open at the start, it is written as ever.
    const ProgramRun open = RunProgram({"--headless", "--keys", "Space", "--state", "/dev/stdout"});
    EXPECT_EQ(open.status, 0) << open.err;
    EXPECT_TRUE(open.out.starts_with("{\"stage\": 1")) << open.out;
}

}  // namespace
