// The screenshot key's files: named by the time, never over another, and the
// same bytes as --screenshot writes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "runner/Outputs.h"
#include "runner/ScreenPng.h"
#include "runner/Screenshots.h"
#include "runner/StampedFiles.h"

namespace {

namespace fs = std::filesystem;

// Stream-buffer iterators take the bytes unformatted, so whitespace in the PNG is kept, and binary
// mode leaves line ends alone.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(StampedFileName, TheTimeThenANumberForNamesTaken) {
    std::tm time{};
    // std::tm counts years from 1900 and months from 0, so the month 0 below is the 01 in the
    // expected name.
    time.tm_year = 2026 - 1900;
    time.tm_mon = 0;
    time.tm_mday = 2;
    time.tm_hour = 3;
    time.tm_min = 4;
    time.tm_sec = 5;
    EXPECT_EQ(StampedFileName(time, 1, "png"), "zoklad-20260102-030405.png");
    // The count is left out for 1 and appended from 2 on.
    EXPECT_EQ(StampedFileName(time, 2, "png"), "zoklad-20260102-030405-2.png");
    EXPECT_EQ(StampedFileName(time, 13, "png"), "zoklad-20260102-030405-13.png");
}

class SaveScreenshotTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time apart.
        data_ = fs::temp_directory_path() / ("zoklad-shots-" + std::to_string(::getpid()));
        fs::remove_all(data_);
        const char* old = std::getenv("XDG_DATA_HOME");
        // Copied at once, as the pointer from getenv may not survive the setenv below.
        if (old) oldData_ = old;
        setenv("XDG_DATA_HOME", data_.c_str(), 1);
    }
    void TearDown() override {
        if (oldData_.empty()) {
            unsetenv("XDG_DATA_HOME");
        } else {
            setenv("XDG_DATA_HOME", oldData_.c_str(), 1);
        }
        fs::remove_all(data_);
    }
    fs::path data_;
    std::string oldData_;
};

TEST_F(SaveScreenshotTest, EachPressIsANewFileWithTheScreenshotOptionsBytes) {
    Screen screen;
    screen.SetScreenMode();
    screen.PrintLine("Snap");
    screen.DrawLine(0, 479, 639, 0, 12);
    const std::string run = "# zoklad run 1, Zok Lad 1.0.0\nSpace\n";
    const std::string reference = (data_ / "reference.png").string();
    // SetUp only clears the folder, so it is made here for the reference, which lies outside the
    // screenshots folder checked below.
    fs::create_directories(data_);
    WriteOutputs({{{"--screenshot", reference}, ScreenPng(screen, run)}});

    std::set<std::string> paths;
    for (int i = 0; i < 3; ++i) {
        const std::string path = SaveScreenshot(screen, run);
        EXPECT_EQ(fs::path(path).parent_path(), data_ / "zoklad" / "screenshots") << path;
        EXPECT_EQ(Bytes(path), Bytes(reference)) << path;
        // A set drops duplicates, so a path returned twice would leave fewer than three.
        paths.insert(path);
    }
    EXPECT_EQ(paths.size(), 3u);  // within a second or two: the later ones numbered
}

TEST_F(SaveScreenshotTest, AFolderThatCannotBeMadeIsReported) {
    // A plain file now holds the name that must become a folder. The temporary stream closes at
    // the end of the statement, so the file exists before the save is tried.
    std::ofstream(data_.string()) << "a file where the folder should be";
    EXPECT_THROW(SaveScreenshot(Screen(), ""), std::runtime_error);
}

}  // namespace
