// The runs kept of every game played in a window: the newest fifty, and nothing
// but the game's own names counted or touched.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "runner/KeptRuns.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

TEST(KeptRuns, TheOldestGoAndOnlyTheGamesOwnNamesCount) {
    const std::vector<std::string> names = {
        "zoklad-20260102-030405-2.keys",
        "zoklad-20260102-030405.keys",
        "zoklad-20260101-235959.keys",
        "zoklad-20260102-030405-10.keys",
        "notes.txt",
        "zoklad-2026-01-01.keys",
        "zoklad-20260101-000000-1.keys",
        "zoklad-20260101-000000.png",
    };
    EXPECT_EQ(RunsToRemove(names, 2),
              (std::vector<std::string>{"zoklad-20260101-235959.keys", "zoklad-20260102-030405.keys"}));
    EXPECT_TRUE(RunsToRemove(names, 4).empty());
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
