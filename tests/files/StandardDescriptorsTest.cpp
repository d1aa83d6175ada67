// The standard descriptors closed at the start, as `>&-` leaves them: the real
// program, run headless, has each open on /dev/null by the time it reads its
// first key file, a FIFO that holds it there.
#include <unistd.h>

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

}  // namespace
