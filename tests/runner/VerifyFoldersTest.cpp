// --verify of a folder: the files directly in it, in name order, each its own
// line, whatever it holds; and what a folder others may write to could lead
// the verifying to.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>

#include "runner/Screenshots.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

const std::string kFall = std::string(ZOKLAD_SOURCE_DIR) + "/tests/fixtures/fall.keys";
const std::string kWon = "verified: 34 keys, 5 checks, won in 0:04.84, then quit at 0:06.51";
const std::string kFell = "verified: 37 keys, 4 checks, fell at 0:08.18";

class VerifyFolders : public ::testing::Test {
protected:
    // A folder of the test's own, made.
    std::string Folder(const std::string& name) const {
        fs::create_directories(scratch_ / name);
        return (scratch_ / name).string();
    }
    // The recording of the key script `script` played headless.
    void Record(const std::string& script, const std::string& path) const {
        const ProgramRun run = RunProgram({"--headless", "--keys-file", script, "--record", path});
        ASSERT_EQ(run.status, 0) << run.err;
    }

    const ScratchFolder scratch_;
};

TEST_F(VerifyFolders, EachFileInItIsALineInNameOrderAndOneThatIsNoRunDoesNotVerify) {
    const std::string runs = Folder("runs");
    Record(kExample, runs + "/b-won.keys");
    ASSERT_EQ(RunProgram({"--headless", "--keys-file", kFall, "--screenshot", runs + "/a-fell.png"}).status, 0);
    WriteFile(runs + "/c-plain.keys", ReadFile(kExample));
    const Result<std::string> bare = ScreenshotPng(Screen(), "");
    ASSERT_TRUE(bare.ok()) << bare.error();
    WriteFile(runs + "/d-bare.png", *bare);
    WriteFile(runs + "/notes.txt", "hello\n");
    fs::create_symlink("b-won.keys", runs + "/link.keys");  // the player's own link, followed
    ASSERT_EQ(mkfifo((runs + "/pipe").c_str(), 0600), 0);   // never waited for
    // Left out: a folder inside, however it is reached, and hidden names.
    Record(kExample, Folder("runs/sub") + "/inside.keys");
    fs::create_directory_symlink("sub", runs + "/sub-link");
    Record(kExample, runs + "/.hidden.keys");

    const std::string lines = runs + "/a-fell.png: " + kFell + "\n" + runs + "/b-won.keys: " + kWon + "\n" + runs +
                              "/c-plain.keys: no checks to verify (34 keys)\n" + runs +
                              "/d-bare.png: the picture carries no run (it has no zoklad-run chunk)\n" + runs +
                              "/link.keys: " + kWon + "\n" + runs + "/notes.txt: line 1: unknown key \"hello\"\n" +
                              runs + "/pipe: cannot read it: is not a regular file\n";
    for (const std::string& named : {runs, runs + "/"}) {
        const ProgramRun verify = RunProgram({"--verify", named});
        EXPECT_EQ(verify.status, 1) << named << ": " << verify.err;
        EXPECT_EQ(verify.out, lines) << named;
        EXPECT_EQ(verify.err, "") << named;
    }
    // Among files named one by one, in its place; with --splits, each verified run's under its line.
    const std::string won = runs + "/b-won.keys";
    const ProgramRun mixed = RunProgram({"--verify", "--splits", won, Folder("runs/sub"), won});
    EXPECT_EQ(mixed.status, 0) << mixed.err;
    std::string splits;
    for (const char* split :
         {"0:00.00 key 1: title page left", "0:00.00 key 2: briefing left", "0:04.64 key 25: box killed",
          "0:04.84 key 27: escaped", "0:04.84 key 28: win screen left", "0:04.84 key 29: briefing left",
          "0:06.51 key 34: quit"}) {
        (splits += "  ") += std::string(split) + "\n";
    }
    EXPECT_EQ(mixed.out, won + ": " + kWon + "\n" + splits + runs + "/sub/inside.keys: " + kWon + "\n" + splits + won +
                             ": " + kWon + "\n" + splits);
}

TEST_F(VerifyFolders, AFolderWithNoFileToVerifySaysSoAndDoesNotVerify) {
    const std::string empty = Folder("empty");
    Folder("empty/sub");
    WriteFile(empty + "/.hidden", "x");
    const ProgramRun verify = RunProgram({"--verify", empty});
    EXPECT_EQ(verify.status, 1) << verify.err;
    EXPECT_EQ(verify.out, empty + ": a folder with no files to verify\n");
}

// Root verifying a folder others may write to (as /tmp is), where another user
// has put a link to root's own file: it is its own line, and not read.
TEST_F(VerifyFolders, AnotherUsersLinkInASharedFolderIsNotFollowed) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make a name another user's";
    const std::optional<User> other = Nobody();
    if (!other) GTEST_SKIP() << kNoNobody;
    Record(kExample, (scratch_ / "root's.keys").string());
    for (const fs::perms shared : {fs::perms::all | fs::perms::sticky_bit, fs::perms::all}) {
        fs::remove_all(scratch_ / "shared");
        const std::string folder = Folder("shared");
        fs::permissions(folder, shared);
        fs::create_symlink("../root's.keys", folder + "/theirs.keys");
        ASSERT_EQ(lchown((folder + "/theirs.keys").c_str(), other->uid, other->gid), 0);
        fs::create_symlink("../root's.keys", folder + "/mine.keys");
        const ProgramRun verify = RunProgram({"--verify", folder});
        EXPECT_EQ(verify.status, 1) << verify.err;
        EXPECT_EQ(verify.out, folder + "/mine.keys: " + kWon + "\n" + folder +
                                  "/theirs.keys: cannot read it: it leads through \"theirs.keys\", another user's "
                                  "link in a folder others may write to\n");
    }
}

}  // namespace
