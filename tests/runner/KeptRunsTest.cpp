// The runs folder: which kept runs go, the run just kept never among them, the
// player's own files never, and a folder that could lead elsewhere is not kept
// in.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "runner/KeptRuns.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kRun = "# zoklad run 1, Zok Lad 1.0.0\nSpace\n";

// A run as a listing finds it, last written `age` seconds after a fixed moment.
StampedFile Listed(const std::string& name, long age, const std::string& stamp, int attempt = 1) {
    return {name, {1'700'000'000 + age, 0}, stamp, attempt};
}

TEST(RunsToRemove, TheRunJustKeptStaysAndTheOthersGoOldestWrittenFirst) {
    struct Case {
        const char* what;
        std::vector<StampedFile> runs;
        std::string kept;
        std::size_t keep;
        std::vector<std::string> removed;
    };
    const Case cases[] = {
        {"names in their times' order",
         {Listed("b", 2, "20260101000002"), Listed("a", 1, "20260101000001"), Listed("c", 3, "20260101000003")},
         "c",
         2,
         {"a"}},
        // The clock or the time zone moved back: the run just kept has the oldest name.
        {"the run just kept named the oldest",
         {Listed("new", 9, "20200101000000"), Listed("x", 1, "20990101000000"), Listed("y", 2, "20990101000001")},
         "new",
         2,
         {"x"}},
        // Copied from another machine: names from the future, written long ago.
        {"a name's time that lies",
         {Listed("copied", 1, "20991231235959"), Listed("mine", 5, "20260101000000"),
          Listed("kept", 6, "20260101000001")},
         "kept",
         2,
         {"copied"}},
        // The repeated hour when summer time ends: written at once, named alike.
        {"one time for two, then the name's number",
         {Listed("r-10", 4, "20261025020000", 10), Listed("r-2", 4, "20261025020000", 2),
          Listed("r", 4, "20261025020000"), Listed("kept", 5, "20261025020000", 11)},
         "kept",
         2,
         {"r", "r-2"}},
        {"as many as are kept", {Listed("a", 1, "1"), Listed("kept", 2, "2")}, "kept", 2, {}},
        {"the run just kept even when it is the only one to stay",
         {Listed("a", 1, "1"), Listed("kept", 0, "0")},
         "kept",
         1,
         {"a"}},
    };
    for (const Case& c : cases) EXPECT_EQ(RunsToRemove(c.runs, c.kept, c.keep), c.removed) << c.what;
}

// A state folder of the test's own, and a game's run kept in it.
class KeptRunsTest : public ::testing::Test {
protected:
    // A run file written `age` seconds after 2001's start.
    static void Planted(const fs::path& path, long age) {
        WriteFile(path, std::string(kRun));
        const timespec times[2] = {{1'000'000'000 + age, 0}, {1'000'000'000 + age, 0}};
        EXPECT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << path;
    }
    static std::set<std::string> Names(const fs::path& folder) {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
        return names;
    }

    const ScratchFolder scratch_;
    const fs::path state_ = scratch_ / "state";
    const fs::path runs_ = state_ / "zoklad" / "runs";
    const SetVariable stateHome_{"XDG_STATE_HOME", state_.string()};
};

// Fifty runs named from the future and written before the game: the game's run
// is kept, and the one written first goes.
TEST_F(KeptRunsTest, AGameIsKeptWhateverTheClockSaysAndTheOldestWrittenGoes) {
    fs::create_directories(runs_);
    for (int i = 0; i < 50; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "zoklad-20991231-2359%02d.keys", 59 - i);
        Planted(runs_ / name, i);
    }
    WriteFile(runs_ / "notes.txt", "mine");
    const Result<std::string> kept = KeepRun(std::string(kRun));
    ASSERT_TRUE(kept.ok()) << kept.error();
    const std::set<std::string> left = Names(runs_);
    EXPECT_TRUE(left.contains(fs::path(*kept).filename().string())) << *kept;
    EXPECT_FALSE(left.contains("zoklad-20991231-235959.keys"));  // written first
    EXPECT_TRUE(left.contains("zoklad-20991231-235958.keys"));
    EXPECT_TRUE(left.contains("notes.txt"));
    EXPECT_EQ(left.size(), kKeptRuns + 1);
    EXPECT_EQ(ReadFile(*kept), kRun);
}

// The menu's list: newest first by the names' time, whenever they were
// written, with what their kept lines say; a run without one has its date alone.
TEST_F(KeptRunsTest, TheMenuListsTheRunsNewestFirstWithTheirKeptLines) {
    fs::create_directories(runs_);
    WriteFile(runs_ / "zoklad-20270102-174552.keys", "# zoklad run 2\n# kept: 3 keys, quit at 0:01.00\nEnter\n");
    WriteFile(runs_ / "zoklad-20270102-174552-2.keys", "# zoklad run 2\n# kept: 5 keys, won in 0:41.37\nEnter\n");
    Planted(runs_ / "zoklad-20270103-090000.keys", 0);
    WriteFile(runs_ / "notes.txt", "# zoklad run 2\n# kept: 1 keys, won\n");
    const std::string folder = runs_.string() + "/";
    EXPECT_EQ(KeptRunsNewestFirst(),
              (std::vector<KeptRunItem>{
                  {folder + "zoklad-20270103-090000.keys", "2027-01-03 09:00:00", std::nullopt, 0},
                  {folder + "zoklad-20270102-174552-2.keys", "2027-01-02 17:45:52", "won in 0:41.37", 5},
                  {folder + "zoklad-20270102-174552.keys", "2027-01-02 17:45:52", "quit at 0:01.00", 3},
              }));
}

TEST_F(KeptRunsTest, AFolderThatCannotBeMadeIsSaidInOneLine) {
    fs::create_directories(state_ / "zoklad");
    WriteFile(runs_, "a file where the folder should be");
    const Result<std::string> kept = KeepRun(std::string(kRun));
    ASSERT_FALSE(kept.ok());
    EXPECT_EQ(kept.error(), "cannot make " + runs_.string() + ": not a directory");
}

// Root keeping a run in a shared state folder (a sticky one, as /tmp is) where
// another user has made the runs folder lead to root's own files.
TEST_F(KeptRunsTest, AnotherUsersFolderOrLinkInASharedFolderIsNotKeptIn) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can make a name another user's";
    const std::optional<User> other = Nobody();
    if (!other) GTEST_SKIP() << kNoNobody;
    const fs::path roots = scratch_ / "root's";
    struct Case {
        const char* what;
        std::vector<fs::path> theirs;  // made another user's, in this order
        std::string said;
    };
    const Case cases[] = {
        {"their folder, with a link in it", {state_ / "zoklad", runs_}, "\"zoklad\", another user's folder"},
        {"their link", {state_ / "zoklad"}, "\"zoklad\", another user's link"},
    };
    for (const Case& c : cases) {
        fs::remove_all(state_);
        fs::remove_all(roots);
        fs::create_directories(roots / "runs");
        for (int i = 0; i < 60; ++i)
            Planted(roots / "runs" / ("zoklad-20200101-0000" + std::to_string(10 + i) + ".keys"), i);
        fs::create_directories(state_);
        fs::permissions(state_, fs::perms::all | fs::perms::sticky_bit);
        if (c.theirs.size() == 2) {
            fs::create_directories(state_ / "zoklad");
            fs::create_directory_symlink(roots / "runs", runs_);
        } else {
            fs::create_directory_symlink(roots, state_ / "zoklad");
        }
        for (const fs::path& path : c.theirs) ASSERT_EQ(lchown(path.c_str(), other->uid, other->gid), 0) << path;
        const Result<std::string> kept = KeepRun(std::string(kRun));
        ASSERT_FALSE(kept.ok()) << c.what;
        EXPECT_EQ(kept.error(),
                  "cannot make " + runs_.string() + ": it leads through " + c.said + " in a folder others may write to")
            << c.what;
        EXPECT_EQ(Names(roots / "runs").size(), 60u) << c.what;
    }
    // Root's own folder there is kept in as ever.
    fs::remove_all(state_);
    fs::create_directories(state_);
    fs::permissions(state_, fs::perms::all | fs::perms::sticky_bit);
    const Result<std::string> kept = KeepRun(std::string(kRun));
    EXPECT_TRUE(kept.ok()) << kept.error();
}

TEST_F(Runs, TheNewestFiftyRunsAreKeptAndNothingElseIsTouched) {
    const SetVariable state("XDG_STATE_HOME", dir_.string());
    const fs::path folder = dir_ / "zoklad" / "runs";
    fs::create_directories(folder);
    // Fifty-one older ones, one a second on 1 January 2026, and a file of the player's own.
    for (int second = 0; second < 51; ++second) {
        char name[64];
        std::snprintf(name, sizeof name, "zoklad-20260101-0000%02d.keys", second);
        std::ofstream(folder / name) << "Space\n";
    }
    std::ofstream(folder / "mine.keys") << "Esc\n";
    const Result<std::string> saved = KeepRun("# zoklad run 1, Zok Lad 1.0.0\nSpace\n");
    ASSERT_TRUE(saved.ok()) << saved.error();
    const std::string& kept = *saved;
    EXPECT_EQ(fs::path(kept).parent_path(), folder);
    EXPECT_EQ(ReadFile(kept), "# zoklad run 1, Zok Lad 1.0.0\nSpace\n");
    std::set<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder)) left.insert(entry.path().filename().string());
    EXPECT_EQ(left.size(), 51u);
    EXPECT_TRUE(left.contains("mine.keys"));
    EXPECT_TRUE(left.contains(fs::path(kept).filename().string()));
    EXPECT_FALSE(left.contains("zoklad-20260101-000000.keys"));
    EXPECT_FALSE(left.contains("zoklad-20260101-000001.keys"));
    EXPECT_TRUE(left.contains("zoklad-20260101-000002.keys"));
}

}  // namespace
