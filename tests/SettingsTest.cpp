// The remembered settings: their text read and written, damage refused whole,
// the window a run opens, and the file on disk.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "runner/Settings.h"
#include "runner/SettingsFile.h"

namespace {

namespace fs = std::filesystem;

// Each field is set, and to something other than what a first run gets (full screen, 1280 x 960,
// Sharp), so a field lost on the way shows up as a difference.
const StoredSettings kEverything{false, WindowSize{1000, 750}, Scaling::Integer};

// A round trip: fields left unset must come back unset, not filled with a default.
TEST(ParseSettings, ReadsWhatFormatWrites) {
    // 120 and 16384 are the two ends of the range allowed for a width or height, and both must be
    // accepted.
    const StoredSettings cases[] = {
        kEverything,
        {true, std::nullopt, Scaling::Nearest},
        {std::nullopt, WindowSize{120, 16384}, std::nullopt},
        {},
    };
    for (const StoredSettings& settings : cases) {
        const std::string text = FormatSettings(settings);
        const ParsedSettings parsed = ParseSettings(text);
        EXPECT_EQ(parsed.problem, "") << text;
        EXPECT_EQ(parsed.settings, settings) << text;
    }
}

TEST(ParseSettings, ToleratesWhatAPersonMightWrite) {
    // Mixes CRLF and LF line ends, both comment signs, an indented section, an equals sign with
    // and without spaces around it, a trailing tab and a last line without a line break.
    const ParsedSettings parsed = ParseSettings(
        "; my settings\r\n\n  [window]  \r\n# full screen is too big here\n"
        "  fullscreen=no\nwidth   =  1000\t\nheight= 750\nscaling = integer");
    EXPECT_EQ(parsed.problem, "");
    EXPECT_EQ(parsed.settings, kEverything);
    EXPECT_EQ(ParseSettings("").settings, StoredSettings{});
}

TEST(ParseSettings, DamageIsRefusedWholeWithItsLine) {
    struct Case {
        const char* text;
        const char* problem;
    };
    // Numbers must be plain digits within the range, so 1e3 is refused although it would mean
    // 1000, and 99999999999 must not wrap round into something acceptable. A width without its
    // height is reported with no line number, as the fault lies in no single line.
    const Case cases[] = {
        {"[window]\nfullscreen = yes\nscaling = smooth\n", "line 3: scaling must be sharp, integer or nearest"},
        {"[window]\nfullscreen = 1\n", "line 2: fullscreen must be yes or no"},
        {"[window]\nwidth = 1e3\nheight = 750\n", "line 2: width must be a whole number from 120 to 16384"},
        {"[window]\nwidth = 1000\nheight = 99999999999\n", "line 3: height must be a whole number from 120 to 16384"},
        {"[window]\nwidth = 1000\nheight = -750\n", "line 3: height must be a whole number from 120 to 16384"},
        {"[window]\nwidth = 1000\n", "width and height come together"},
        {"[window]\ncolour = green\n", "line 2: unknown setting \"colour\""},
        {"fullscreen = yes\n", "line 1: a setting outside [window]"},
        {"[sound]\n", "line 1: unknown section \"[sound]\""},
        // What the warning shows of the file cannot reach the terminal as a command.
        {"[so\x1b[31mund]\n", "line 1: unknown section \"[so\\x1b[31mund]\""},
        {"[window]\nco\x07lour = 1\n", "line 2: unknown setting \"co\\x07lour\""},
        {"[window]\nfullscreen yes\n", "line 2: not a setting"},
        {"\x89PNG\r\n\x1a\n", "line 1: not a setting"},
        {"[window]\n[window\n", "line 2: unknown section \"[window\""},
    };
    for (const Case& c : cases) {
        const ParsedSettings parsed = ParseSettings(c.text);
        EXPECT_EQ(parsed.problem, c.problem) << c.text;
        // When the parser finds no fault, the check above has already failed, and comparing the
        // settings would only add noise.
        if (!parsed.problem.empty()) {
            EXPECT_EQ(parsed.settings, StoredSettings{}) << c.text;
        }
    }
    // Binary junk with no line breaks at all.
    const ParsedSettings junk = ParseSettings(std::string("\0\x01\xff junk", 8));
    // The length of 8 is passed to the string above because its first byte is NUL, which would
    // otherwise end the text before it began.
    EXPECT_EQ(junk.problem, "line 1: not a setting");
}

TEST(ParseSettings, TheRunsSectionSaysWhetherGamesAreKept) {
    // Tries a no, a yes and a default-built RunSettings, with the window settings beside them to
    // show that neither section disturbs the other.
    for (const RunSettings& runs : {RunSettings{false}, RunSettings{true}, RunSettings{}}) {
        const std::string text = FormatSettings(kEverything, runs);
        const ParsedSettings parsed = ParseSettings(text);
        EXPECT_EQ(parsed.problem, "") << text;
        EXPECT_EQ(parsed.settings, kEverything) << text;
        EXPECT_EQ(parsed.runs, runs) << text;
    }
    // A file with only [runs] is complete: the window settings stay unset and no fault is found in
    // that.
    const ParsedSettings alone = ParseSettings("[runs]\nkeep = no\n");
    EXPECT_EQ(alone.runs.keep, false);
    EXPECT_EQ(alone.settings, StoredSettings{});
    // A setting is known only inside its own section, so fullscreen under [runs] and keep under
    // [window] are both refused.
    const std::pair<const char*, const char*> damaged[] = {
        {"[runs]\nkeep = maybe\n", "line 2: keep must be yes or no"},
        {"[runs]\nfullscreen = yes\n", "line 2: unknown setting \"fullscreen\""},
        {"[window]\nkeep = no\n", "line 2: unknown setting \"keep\""},
    };
    for (const auto& [text, problem] : damaged) {
        const ParsedSettings parsed = ParseSettings(text);
        EXPECT_EQ(parsed.problem, problem) << text;
        EXPECT_EQ(parsed.runs, RunSettings{}) << text;
    }
}

TEST(PlanWindow, TheCommandLineWinsThenWhatWasRememberedThenTheDefaults) {
    const WindowSize fullHd{1920, 1040};  // the usable part of a 1920 x 1080 desktop
    // What the command line asked: full screen or not, --scale, --scaling.
    struct Asked {
        // Empty means the command line did not say, which lets the remembered value through; false
        // is a real request for a window.
        std::optional<bool> fullScreen;
        // 0 stands for no --scale given.
        int scale = 0;
        std::optional<Scaling> scaling;
    };
    struct Case {
        const char* name;
        Asked asked;
        StoredSettings stored;
        WindowSize desktop;
        bool fullScreen;
        WindowSize size;
        Scaling scaling;
        std::string note;
    };
    // Sizes chosen by scale are multiples of 640 x 480. On 1920 x 1040, twice that is 1280 x 960
    // and fits, while three times is 1440 high and does not, so --scale 3 falls back to 2 with a
    // note. On 1024 x 740 only 640 x 480 fits. A remembered 1000 x 750 on an 800 x 600 desktop
    // shrinks to 800 x 600 without a note, as nobody asked for it on this run.
    const Case cases[] = {
        {"first run", {}, {}, fullHd, true, {1280, 960}, Scaling::Sharp, ""},
        {"first run, small desktop", {}, {}, {1024, 740}, true, {640, 480}, Scaling::Sharp, ""},
        {"remembered", {}, kEverything, fullHd, false, {1000, 750}, Scaling::Integer, ""},
        {"asked over remembered",
         {true, 1, Scaling::Nearest},
         kEverything,
         fullHd,
         true,
         {640, 480},
         Scaling::Nearest,
         ""},
        {"asked windowed",
         {false, 0, std::nullopt},
         {true, std::nullopt, std::nullopt},
         fullHd,
         false,
         {1280, 960},
         Scaling::Sharp,
         ""},
        {"remembered size on a smaller desktop", {}, kEverything, {800, 600}, false, {800, 600}, Scaling::Integer, ""},
        {"scale too big",
         {false, 3, std::nullopt},
         {},
         fullHd,
         false,
         {1280, 960},
         Scaling::Sharp,
         "--scale 3 does not fit the 1920 x 1040 desktop; using --scale 2"},
        {"scale far too big",
         {false, 16, std::nullopt},
         {},
         {1024, 740},
         false,
         {640, 480},
         Scaling::Sharp,
         "--scale 16 does not fit the 1024 x 740 desktop; using --scale 1"},
        {"scale that fits", {false, 2, std::nullopt}, {}, fullHd, false, {1280, 960}, Scaling::Sharp, ""},
    };
    for (const Case& c : cases) {
        // Only the three fields a case can ask for are filled in; the others keep the defaults of
        // WindowSettings.
        WindowSettings asked;
        asked.fullScreen = c.asked.fullScreen;
        asked.scale = c.asked.scale;
        asked.scaling = c.asked.scaling;
        const WindowPlan plan = PlanWindow(asked, c.stored, c.desktop);
        EXPECT_EQ(plan.fullScreen, c.fullScreen) << c.name;
        EXPECT_EQ(plan.windowSize, c.size) << c.name << ": " << plan.windowSize.width << "x" << plan.windowSize.height;
        EXPECT_EQ(plan.scaling, c.scaling) << c.name;
        EXPECT_EQ(plan.note, c.note) << c.name;
    }
}

class SettingsFile : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id and the test's name together give each test its own folder, even when the
        // tests run side by side in several processes.
        folder_ = fs::temp_directory_path() / ("zoklad-settings-" + std::to_string(::getpid()) + "-" +
                                               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder is cleared but not made, so a test starts with no settings file and no folder
        // to hold one.
        fs::remove_all(folder_);
        path_ = (folder_ / "zoklad" / "settings.ini").string();
    }
    void TearDown() override { fs::remove_all(folder_); }
    // What the call wrote on stderr.
    template <typename Call>
    static std::string Stderr(Call call) {
        ::testing::internal::CaptureStderr();
        // Google Test allows one capture of stderr at a time, so the call must not start another.
        call();
        return ::testing::internal::GetCapturedStderr();
    }
    void Write(const std::string& text) {
        // An output stream does not make folders, so the parent must exist first. The temporary
        // stream is closed at the end of its statement, so a load that follows sees the whole
        // text.
        fs::create_directories(fs::path(path_).parent_path());
        std::ofstream(path_, std::ios::binary) << text;
    }
    fs::path folder_;
    std::string path_;
};

TEST_F(SettingsFile, SavedThenLoadedInFoldersMadeOnTheWay) {
    // SaveSettings tells of trouble on stderr, so an empty capture is the sign that the save went
    // well.
    EXPECT_EQ(Stderr([&] { SaveSettings(path_, kEverything); }), "");
    StoredSettings loaded;
    EXPECT_EQ(Stderr([&] { loaded = LoadSettings(path_); }), "");
    EXPECT_EQ(loaded, kEverything);
    // Nothing but the file is left beside it: the temporary was renamed.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path_).parent_path()), fs::directory_iterator()), 1);
}

TEST_F(SettingsFile, MissingIsQuietDamagedWarnsOnce) {
    // No file yet is the normal state of a first run: default settings and no warning.
    EXPECT_EQ(Stderr([&] { EXPECT_EQ(LoadSettings(path_), StoredSettings{}); }), "");
    Write("[window]\nfullscreen = maybe\n");
    EXPECT_EQ(Stderr([&] { EXPECT_EQ(LoadSettings(path_), StoredSettings{}); }),
              "zoklad: " + path_ + ": line 2: fullscreen must be yes or no; using the default settings\n");
}

// The window saves what it remembers; the player's [runs] section stays as it was.
TEST_F(SettingsFile, SavingTheWindowKeepsTheRunsSection) {
    // The file starts without a [window] section, so the save has to add one while carrying [runs]
    // over from what was there.
    Write("[runs]\nkeep = no\n");
    EXPECT_EQ(Stderr([&] { SaveSettings(path_, kEverything); }), "");
    EXPECT_EQ(LoadSettings(path_), kEverything);
    EXPECT_EQ(LoadRunSettings(path_).keep, false);
    // A missing file gives the default run settings, as it does for the window's.
    EXPECT_EQ(LoadRunSettings((folder_ / "none.ini").string()), RunSettings{});
}

// Settings kept elsewhere, as dotfiles often are: the link stays, its file is saved.
TEST_F(SettingsFile, ALinkedSettingsFileStaysALink) {
    const fs::path kept = folder_ / "dotfiles" / "zoklad.ini";
    // Only the folder of the link's target is made, so the link dangles until the save creates the
    // file behind it.
    fs::create_directories(kept.parent_path());
    fs::create_directories(fs::path(path_).parent_path());
    fs::create_symlink(kept, path_);
    EXPECT_EQ(Stderr([&] { SaveSettings(path_, kEverything); }), "");
    // A rename onto the link's own path would have put a plain file in its place; the settings
    // must turn up at the target instead.
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(LoadSettings(kept.string()), kEverything);
}

TEST_F(SettingsFile, UnreadableOrUnwritableWarnsOnce) {
    // A folder cannot be read or replaced as a file even by root, whom permission bits would not
    // stop, so the test works for whichever user runs it.
    fs::create_directories(path_);  // a folder where the file should be
    const std::string read = Stderr([&] { EXPECT_EQ(LoadSettings(path_), StoredSettings{}); });
    EXPECT_NE(read.find("cannot be read"), std::string::npos) << read;
    // One line break means one warning, however many steps of the load failed.
    EXPECT_EQ(std::count(read.begin(), read.end(), '\n'), 1) << read;
    const std::string write = Stderr([&] { SaveSettings(path_, kEverything); });
    EXPECT_NE(write.find("cannot be saved"), std::string::npos) << write;
    EXPECT_EQ(std::count(write.begin(), write.end(), '\n'), 1) << write;
    // And the failed save left no temporary behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path_).parent_path()), fs::directory_iterator()), 1);
}

}  // namespace
