// A standard descriptor closed at the start, as `>&-` leaves it: /dev/null
// stands in for it by the time the real program, run headless, reads its first
// key file (a FIFO that holds it there), and an output named by it is refused
// rather than written to /dev/null.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "files/UniqueFd.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

struct ClosedCase {
    const char* name;
    std::vector<int> closed;
};

void PrintTo(const ClosedCase& row, std::ostream* os) { *os << row.name; }

class ClosedDescriptors : public Process, public ::testing::WithParamInterface<ClosedCase> {};

// Each closed one is open on /dev/null by the time the game reads its first file.
TEST_P(ClosedDescriptors, AreOpenedOnDevNull) {
    const std::string keys = Fifo("keys.fifo");
    ProgramSetUp setUp;
    setUp.closed = GetParam().closed;
    StartedProgram game({"--headless", "--keys-file", keys, "--state", In("state.json")}, setUp);
    UniqueFd writer(OpenFifoForWriting(keys));
    ASSERT_TRUE(writer);
    for (const int fd : GetParam().closed) {
        std::error_code error;
        const fs::path open =
            fs::read_symlink("/proc/" + std::to_string(game.Pid()) + "/fd/" + std::to_string(fd), error);
        EXPECT_EQ(open, "/dev/null") << "descriptor " << fd << ": " << error.message();
    }
    ASSERT_EQ(write(writer.get(), "Space\n", 6), 6);
    writer.reset();
    EXPECT_EQ(game.Finish().status, 0);
    EXPECT_TRUE(fs::exists(In("state.json")));
}

INSTANTIATE_TEST_SUITE_P(Rows, ClosedDescriptors,
                         ::testing::Values(ClosedCase{"stdin", {0}}, ClosedCase{"stdout", {1}},
                                           ClosedCase{"stderr", {2}}, ClosedCase{"all_three", {0, 1, 2}}),
                         RowName<ClosedCase>);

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
