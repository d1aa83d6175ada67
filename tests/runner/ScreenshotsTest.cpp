// The screenshot key's files: each a new one, never over another, with the same
// bytes as --screenshot writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "files/Outputs.h"
#include "runner/Screenshots.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

// Points XDG_DATA_HOME at a folder inside a scratch folder, so that the tests know where
// SaveScreenshot will write, then compares repeated saves with a reference file and blocks the
// folder to see the failure reported.
class SaveScreenshotTest : public ::testing::Test {
protected:
    const ScratchFolder scratch_;
    // Built from scratch_ and used by dataHome_, so the three must stay declared in this order. It
    // is only a path here: nothing is created.
    const fs::path data_ = scratch_ / "data";
    const SetVariable dataHome_{"XDG_DATA_HOME", data_.string()};
};

TEST_F(SaveScreenshotTest, EachPressIsANewFileWithTheScreenshotOptionsBytes) {
    Screen screen;
    screen.SetScreenMode();
    screen.PrintLine("Snap");
    screen.DrawLine(0, 479, 639, 0, 12);
    const std::string run = "# zoklad run 1, Zok Lad 1.0.0\nSpace\n";
    const std::string reference = (data_ / "reference.png").string();
    // The reference goes directly into this folder, before any save has had cause to make it.
    fs::create_directories(data_);
    const Result<std::string> png = ScreenshotPng(screen, run);
    ASSERT_TRUE(png.ok()) << png.error();
    ASSERT_TRUE(WriteOutput({"--screenshot", reference}, *png));

    // A set drops duplicates, so a path used twice would leave fewer than three.
    std::set<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        const Result<std::string> saved = SaveScreenshot(screen, run);
        ASSERT_TRUE(saved.ok()) << saved.error();
        const std::string& path = *saved;
        EXPECT_EQ(fs::path(path).parent_path(), data_ / "zoklad" / "screenshots") << path;
        EXPECT_EQ(ReadFile(path), ReadFile(reference)) << path;
        paths.insert(path);
    }
    EXPECT_EQ(paths.size(), 3u);  // within a second or two: the later ones numbered
}

TEST_F(SaveScreenshotTest, AFolderThatCannotBeMadeIsReported) {
    // A regular file can't hold subfolders, so making "zoklad" under it must fail.
    WriteFile(data_, "a file where the folder should be");
    const Result<std::string> saved = SaveScreenshot(Screen(), "");
    ASSERT_FALSE(saved.ok());
    EXPECT_TRUE(saved.error().starts_with("cannot make " + (data_ / "zoklad").string())) << saved.error();
}

}  // namespace
