// The settings file on disk: saved in folders made on the way, loaded with one
// warning at most, whatever stands where it should be, kept where it is not a
// file, and never a run's output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "runner/Settings.h"
#include "runner/SettingsFile.h"
#include "screen/KeyCodes.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;

const StoredSettings kEverything{false, WindowSize{1000, 750}, Scaling::Integer};

class SettingsFile : public ::testing::Test {
protected:
    // What the call wrote on stderr.
    template <typename Call>
    static std::string Stderr(Call call) {
        ::testing::internal::CaptureStderr();
        call();
        return ::testing::internal::GetCapturedStderr();
    }
    void Write(const std::string& text) {
        fs::create_directories(fs::path(path_).parent_path());
        WriteFile(path_, text);
    }
    const ScratchFolder scratch_;
    const fs::path folder_ = scratch_.Path();
    const std::string path_ = (folder_ / "zoklad" / "settings.ini").string();
};

TEST_F(SettingsFile, SavedThenLoadedInFoldersMadeOnTheWay) {
    EXPECT_EQ(Stderr([&] { SaveSettings(path_, kEverything); }), "");
    StoredSettings loaded;
    EXPECT_EQ(Stderr([&] { loaded = LoadSettings(path_).window; }), "");
    EXPECT_EQ(loaded, kEverything);
    // Nothing but the file is left beside it: the temporary was renamed.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path_).parent_path()), fs::directory_iterator()), 1);
}

TEST_F(SettingsFile, MissingIsQuietDamagedWarnsOnce) {
    EXPECT_EQ(Stderr([&] { EXPECT_EQ(LoadSettings(path_).window, StoredSettings{}); }), "");
    Write("[window]\nfullscreen = maybe\n");
    EXPECT_EQ(Stderr([&] { EXPECT_EQ(LoadSettings(path_).window, StoredSettings{}); }),
              "zoklad: " + path_ + ": line 2: fullscreen must be yes or no; using the default settings\n");
}

// Each bad key line is a warning of its own; the save keeps the key lines as
// they are in the file then, and replaces a damaged window's settings.
TEST_F(SettingsFile, KeyLinesWarnOneByOneAndOutliveTheSave) {
    Write("[window]\nwidth = 1\n[keys]\nRight = D\nJump = W\nLeft = Dee\nUp = W\n");
    LoadedSettings loaded;
    EXPECT_EQ(Stderr([&] { loaded = LoadSettings(path_); }),
              "zoklad: " + path_ +
                  ": line 2: width must be a whole number from 120 to 16384; using the default "
                  "settings\n"
                  "zoklad: " +
                  path_ +
                  ": line 5: unknown key \"Jump\"; the line is left out\n"
                  "zoklad: " +
                  path_ +
                  ": line 6: no key is named \"Dee\" (keys are named by where they are on a US "
                  "keyboard: A, 1, Space, Semicolon, Up, Keypad8 ...); the line is left out\n");
    EXPECT_EQ(loaded.window, StoredSettings{});
    EXPECT_EQ(loaded.keys,
              (KeyMap{{PlaceNamed("D"), ExtendedKey(keycode::kRight)}, {PlaceNamed("W"), ExtendedKey(keycode::kUp)}}));
    // Edited while the game ran: the save keeps the file's keys as they are by then.
    Write("[keys]\n# mine\nSpace = A\n");
    EXPECT_EQ(Stderr([&] { SaveSettings(path_, kEverything); }), "");
    EXPECT_EQ(ReadFile(path_), FormatSettings(kEverything, "# mine\nSpace = A\n"));
    EXPECT_EQ(Stderr([&] { loaded = LoadSettings(path_); }), "");
    EXPECT_EQ(loaded.window, kEverything);
    EXPECT_EQ(loaded.keys, (KeyMap{{PlaceNamed("A"), OrdinaryKey(keycode::kSpace)}}));
}

// The window saves what it remembers; the player's [runs] section stays as it was.
TEST_F(SettingsFile, SavingTheWindowKeepsTheRunsSection) {
    Write("[runs]\nkeep = no\n");
    EXPECT_EQ(Stderr([&] { SaveSettings(path_, kEverything); }), "");
    EXPECT_EQ(LoadSettings(path_).window, kEverything);
    EXPECT_EQ(LoadRunSettings(path_).keep, false);
    EXPECT_EQ(LoadRunSettings((folder_ / "none.ini").string()), RunSettings{});
}

// Settings kept elsewhere, as dotfiles often are: the link stays, its file is saved.
TEST_F(SettingsFile, ALinkedSettingsFileStaysALink) {
    const fs::path kept = folder_ / "dotfiles" / "zoklad.ini";
    fs::create_directories(kept.parent_path());
    fs::create_directories(fs::path(path_).parent_path());
    fs::create_symlink(kept, path_);
    EXPECT_EQ(Stderr([&] { SaveSettings(path_, kEverything); }), "");
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(LoadSettings(kept.string()).window, kEverything);
}

// What may stand where the settings file should be, each row a case of its own.
struct FileCase {
    const char* name;
    void (*make)(const std::string& path);  // puts it there
    const char* warning;                    // what the load says after the path; empty: nothing
    bool kept;                              // left as it is by the save, which says nothing more
    bool rootReads;                         // as root it is read as it is, without a word
};

void PrintTo(const FileCase& row, std::ostream* os) { *os << row.name; }

constexpr std::size_t kBound = std::size_t{64} << 10;
constexpr const char* kKeptWarning = "; using the default settings, and it is left as it is";

// The saved text of kEverything, after comments that bring the file to `size` bytes.
std::string PaddedTo(std::size_t size) {
    const std::string settings = FormatSettings(kEverything);
    std::string text;
    while (text.size() + settings.size() < size) {
        text += '#';
        text.append(std::min<std::size_t>(79, size - settings.size() - text.size() - 1), '.');
        text += '\n';
    }
    text.resize(size - settings.size(), '\n');
    return text + settings;
}

// Not a file: each is left as it is.
const FileCase kNotFiles[] = {
    {"directory", [](const std::string& p) { fs::create_directory(p); }, "is a directory", true, false},
    {"link_loop", [](const std::string& p) { fs::create_symlink(fs::path(p).filename(), p); },
     "cannot be read (too many levels of symbolic links)", true, false},
    {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "is not a regular file", true, false},
    {"link_to_dev_zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "is not a regular file",
     true, false},
};

// Regular files, at the bound and beyond it, and one only root may read.
const FileCase kFiles[] = {
    {"one_byte_too_large", [](const std::string& p) { WriteFile(p, PaddedTo(kBound + 1)); },
     "is larger than 64 KiB; using the default settings", false, false},
    {"sparse_gigabyte", [](const std::string& p) { WriteFile(p, ""), fs::resize_file(p, std::uintmax_t{1} << 30); },
     "is larger than 64 KiB; using the default settings", false, false},
    {"just_fits", [](const std::string& p) { WriteFile(p, PaddedTo(kBound)); }, "", false, false},
    {"unreadable",
     [](const std::string& p) {
         WriteFile(p, FormatSettings(kEverything));
         fs::permissions(p, fs::perms::none);
     },
     "cannot be read (permission denied)", true, true},
};

class SettingsFileKinds : public SettingsFile, public ::testing::WithParamInterface<FileCase> {
protected:
    void SetUp() override {
        SettingsFile::SetUp();
        fs::create_directories(fs::path(path_).parent_path());
        GetParam().make(path_);
        before_ = Kind();
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ignored);
        SettingsFile::TearDown();
    }
    // What stands there, and what it holds if it is a file of no great size.
    std::string Kind() const {
        const fs::file_status status = fs::symlink_status(path_);
        if (fs::is_symlink(status)) return "link to " + fs::read_symlink(path_).string();
        if (fs::is_regular_file(status) && fs::file_size(path_) <= kBound) return "file: " + ReadFile(path_);
        return "kind " + std::to_string(static_cast<int>(status.type()));
    }
    bool ReadAsRoot() const { return GetParam().rootReads && geteuid() == 0; }
    std::string Warned(const std::string& problem) const { return "zoklad: " + path_ + ": " + problem + "\n"; }
    std::string before_;
};

TEST_P(SettingsFileKinds, LoadedWithOneWarningAtMostThenSavedOrLeftAlone) {
    // In a child first: were a pipe read, it would wait here for a writer for good.
    ASSERT_EXIT(
        {
            alarm(5);
            LoadSettings(path_);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const FileCase& row = GetParam();
    StoredSettings loaded;
    const std::string load = Stderr([&] { loaded = LoadSettings(path_).window; });
    const bool read = ReadAsRoot() || row.warning[0] == '\0';
    if (read) {
        EXPECT_EQ(load, "");
        EXPECT_EQ(loaded, kEverything);
    } else {
        EXPECT_EQ(load, Warned(row.warning + std::string(row.kept ? kKeptWarning : "")));
        EXPECT_EQ(loaded, StoredSettings{});
    }
    EXPECT_EQ(Stderr([&] { SaveSettings(path_, kEverything); }), "");
    if (row.kept && !ReadAsRoot()) {
        EXPECT_EQ(Kind(), before_);
    } else {
        EXPECT_EQ(ReadFile(path_), FormatSettings(kEverything));
    }
}

class SettingsNotAFile : public SettingsFileKinds {};

// Saved without a load first, what is not a regular file is the one warning.
TEST_P(SettingsNotAFile, IsNotSavedOver) {
    const FileCase& row = GetParam();
    ASSERT_EXIT(
        {
            alarm(5);
            SaveSettings(path_, kEverything);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string save = Stderr([&] { SaveSettings(path_, kEverything); });
    const std::string problem = row.warning[0] == 'c' ? "cannot be saved (too many levels of symbolic links)"
                                                      : std::string(row.warning) + "; the settings are not saved";
    EXPECT_EQ(save, Warned(problem));
    EXPECT_EQ(Kind(), before_);
    // And no temporary file was left beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator(fs::path(path_).parent_path()), fs::directory_iterator()), 1);
}

std::string RowName(const ::testing::TestParamInfo<FileCase>& row) { return row.param.name; }

INSTANTIATE_TEST_SUITE_P(NotFiles, SettingsFileKinds, ::testing::ValuesIn(kNotFiles), RowName);
INSTANTIATE_TEST_SUITE_P(Files, SettingsFileKinds, ::testing::ValuesIn(kFiles), RowName);
INSTANTIATE_TEST_SUITE_P(NotFiles, SettingsNotAFile, ::testing::ValuesIn(kNotFiles), RowName);

// A run's output named as the settings file, however it is spelled, is refused
// before the game: the settings would be written over it, or it over them.
struct OutputCase {
    const char* name;
    const char* option;
    const char* spelled;  // the settings file, under the folder holding "zoklad"
    bool settingsExist;
    bool refused;
};

void PrintTo(const OutputCase& row, std::ostream* os) { *os << row.name; }

class SettingsAsOutput : public SettingsFile, public ::testing::WithParamInterface<OutputCase> {
protected:
    void SetUp() override {
        SettingsFile::SetUp();
        fs::create_directories(folder_ / "zoklad");
        fs::create_symlink("zoklad/settings.ini", folder_ / "link.ini");
    }
};

TEST_P(SettingsAsOutput, IsRefusedBeforeTheGame) {
    const OutputCase& row = GetParam();
    if (row.settingsExist) Write(FormatSettings(kEverything));
    const std::string output = (folder_ / row.spelled).string();
    ProgramSetUp setUp;
    setUp.set = {"XDG_CONFIG_HOME=" + folder_.string()};
    const ProgramRun run = RunProgram({"--headless", row.option, output}, setUp);
    const int status = run.status;
    const std::string& said = run.err;
    if (!row.refused) {
        EXPECT_EQ(status, 0) << said;
        EXPECT_TRUE(fs::exists(output));
        return;
    }
    EXPECT_EQ(status, 2);
    EXPECT_EQ(said.rfind("zoklad: " + std::string(row.option) + ": ", 0), 0u) << said;
    EXPECT_NE(said.find(" is the game's settings file "), std::string::npos) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    if (row.settingsExist) {
        EXPECT_EQ(ReadFile(path_), FormatSettings(kEverything));
    } else {
        EXPECT_FALSE(fs::exists(path_));
    }
}

const OutputCase kOutputCases[] = {
    {"state_named_as_it_is", "--state", "zoklad/settings.ini", false, true},
    {"record_over_it", "--record", "zoklad/settings.ini", true, true},
    {"screenshot_through_a_link", "--screenshot", "link.ini", true, true},
    {"state_by_another_path", "--state", "zoklad/../zoklad/./settings.ini", true, true},
    {"state_beside_it", "--state", "zoklad/state.json", true, false},
};

INSTANTIATE_TEST_SUITE_P(Rows, SettingsAsOutput, ::testing::ValuesIn(kOutputCases),
                         [](const ::testing::TestParamInfo<OutputCase>& row) { return std::string(row.param.name); });

}  // namespace
