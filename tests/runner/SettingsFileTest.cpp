// The settings file on disk: read once as a window game opens and written once
// as it closes, saved in folders made on the way, loaded with one warning at
// most whatever stands where it should be, left as it is where it is not a file
// the game may read, and never a run's output.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "runner/SettingsFile.h"
#include "runs/Settings.h"
#include "screen/KeyCodes.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

const StoredSettings kEverything{false, WindowSize{1000, 750}, Scaling::Integer};
// What a game that found no file writes, kEverything as it closes.
const std::string kWritten = "[window]\nfullscreen = no\nwidth = 1000\nheight = 750\nscaling = integer\n";

Settings WindowOnly(const StoredSettings& window) { return {window, std::nullopt, {}}; }

constexpr const char* kKeptWarning = "; using the default settings, and it is left as it is";

const KeyText kRight = ExtendedKey(keycode::kRight);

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
    // As a window game opens.
    LoadedSettings Load() const { return LoadSettings(path_); }
    std::size_t FilesBeside() const {
        return static_cast<std::size_t>(
            std::distance(fs::directory_iterator(fs::path(path_).parent_path()), fs::directory_iterator()));
    }
    const ScratchFolder scratch_;
    const fs::path folder_ = scratch_.Path();
    const std::string path_ = (folder_ / "zoklad" / "settings.ini").string();
};

TEST_F(SettingsFile, SavedThenLoadedInFoldersMadeOnTheWay) {
    LoadedSettings loaded;
    EXPECT_EQ(Stderr([&] { loaded = Load(); }), "");
    EXPECT_EQ(loaded.settings, Settings{});
    EXPECT_EQ(Stderr([&] { SaveSettings(loaded, kEverything); }), "");
    EXPECT_EQ(ReadFile(path_), kWritten);
    EXPECT_EQ(Stderr([&] { loaded = Load(); }), "");
    EXPECT_EQ(loaded.settings, WindowOnly(kEverything));
    // Nothing but the file is left beside it: the temporary was renamed.
    EXPECT_EQ(FilesBeside(), 1u);
    // Without a folder to keep them in, nothing is read or saved.
    const LoadedSettings none = LoadSettings("");
    EXPECT_EQ(Stderr([&] { SaveSettings(none, kEverything); }), "");
}

// Each line that does not read is one warning as the window opens, and none as
// it closes. The save merges into the file as it stands then: edited while the
// game ran, its lines are kept as they are by then; gone, it is made again
// with the game's own lines only.
TEST_F(SettingsFile, LinesThatDoNotReadWarnOnceAndTheSaveKeepsTheFileAsItIsThen) {
    Write("[window]\nwidth = 1\nscaling = nearest\n[runs]\nkeep = no\n[keys]\nRight = D\nFly = W\n");
    LoadedSettings loaded;
    EXPECT_EQ(Stderr([&] { loaded = Load(); }),
              "zoklad: " + path_ +
                  ": line 2, \"width = 1\": width must be a whole number from 120 to 16384; the line is left out\n"
                  "zoklad: " +
                  path_ +
                  ": line 8, \"Fly = W\": unknown key \"Fly\" (a game key is named as in key scripts, or by what "
                  "it does: Walk left, Walk right, Jump, Stance or Blast); the line is left out\n");
    EXPECT_EQ(loaded.settings,
              (Settings{{std::nullopt, std::nullopt, Scaling::Nearest}, false, {{PlaceNamed("D"), kRight}}}));
    const std::string edited = "# mine\n[keys]\nSpace = A\n[window]\nfullscreen = yes\n";
    Write(edited);
    EXPECT_EQ(Stderr([&] { SaveSettings(loaded, kEverything); }), "");
    EXPECT_EQ(ReadFile(path_),
              "# mine\n[keys]\nSpace = A\n[window]\nfullscreen = no\nwidth = 1000\nheight = 750\n"
              "scaling = integer\n");
    EXPECT_EQ(FilesBeside(), 1u);
    fs::remove(path_);
    EXPECT_EQ(Stderr([&] { SaveSettings(loaded, kEverything); }), "");
    EXPECT_EQ(ReadFile(path_), kWritten);
}

// A file the game may write but not read, looked at by the load or first by the
// save: one warning either way, and it is left as it is. Root reads any file,
// so root's tests do this as another user.
TEST_F(SettingsFile, AFileItMayNotReadIsLeftAsItIs) {
    Write(kWritten);
    fs::permissions(path_, fs::perms::owner_write);
    const std::string missing = (folder_ / "zoklad" / "missing.ini").string();
    const auto work = [&] {
        const std::string load = Stderr([&] { SaveSettings(LoadSettings(path_), kEverything); });
        const LoadedSettings none = LoadSettings(missing);
        WriteFile(missing, kWritten);
        fs::permissions(missing, fs::perms::owner_write);
        const std::string save = Stderr([&] { SaveSettings(none, {true, std::nullopt, std::nullopt}); });
        fs::permissions(path_, fs::perms::owner_read, fs::perm_options::add);
        fs::permissions(missing, fs::perms::owner_read, fs::perm_options::add);
        return load == "zoklad: " + path_ + ": cannot be read (permission denied)" + kKeptWarning + "\n" &&
               save == "zoklad: settings: cannot write \"" + missing +
                           "\": it cannot be read (permission denied) (nothing was written); the settings are not "
                           "saved\n" &&
               ReadFile(path_) == kWritten && ReadFile(missing) == kWritten && FilesBeside() == 2;
    };
    if (geteuid() != 0) {
        EXPECT_TRUE(work());
        return;
    }
    const std::optional<User> nobody = Nobody();
    if (!nobody) GTEST_SKIP() << kNoNobody;
    scratch_.HandOver(*nobody);
    EXPECT_EQ(ForkedChild(*nobody, work).Finish(), 0);
}

// Settings kept elsewhere, as dotfiles often are: the link stays, its file is saved.
TEST_F(SettingsFile, ALinkedSettingsFileStaysALink) {
    const fs::path kept = folder_ / "dotfiles" / "zoklad.ini";
    fs::create_directories(kept.parent_path());
    fs::create_directories(fs::path(path_).parent_path());
    WriteFile(kept, "[keys]\nRight = D\n");
    fs::create_symlink(kept, path_);
    EXPECT_EQ(Stderr([&] { SaveSettings(Load(), kEverything); }), "");
    EXPECT_TRUE(fs::is_symlink(path_));
    EXPECT_EQ(ReadFile(kept), "[keys]\nRight = D\n\n" + kWritten);
}

// What may stand where the settings file should be, each row a case of its own.
struct FileCase {
    const char* name;
    void (*make)(const std::string& path);  // puts it there
    const char* warning;                    // what the load says after the path; empty: nothing
    const char* saveWarning;                // what a save says that finds it there unlooked-for
    bool rootReads;                         // as root it is read as it is, without a word
};

void PrintTo(const FileCase& row, std::ostream* os) { *os << row.name; }

constexpr std::size_t kBound = std::size_t{64} << 10;

// kWritten after comments that bring the file to `size` bytes.
std::string PaddedTo(std::size_t size) {
    std::string text;
    while (text.size() + kWritten.size() < size) {
        text += '#';
        text.append(std::min<std::size_t>(79, size - kWritten.size() - text.size() - 1), '.');
        text += '\n';
    }
    text.resize(size - kWritten.size(), '\n');
    return text + kWritten;
}

// Each is left as it is, but the one that just fits.
const FileCase kFileCases[] = {
    {"directory", [](const std::string& p) { fs::create_directory(p); }, "is a directory", "it is a directory", false},
    {"link_loop", [](const std::string& p) { fs::create_symlink(fs::path(p).filename(), p); },
     "cannot be read (too many levels of symbolic links)", "too many levels of symbolic links", false},
    {"fifo", [](const std::string& p) { ASSERT_EQ(mkfifo(p.c_str(), 0600), 0); }, "is not a regular file",
     "it is not a regular file", false},
    {"link_to_dev_zero", [](const std::string& p) { fs::create_symlink("/dev/zero", p); }, "is not a regular file",
     "it is not a regular file", false},
    {"one_byte_too_large", [](const std::string& p) { WriteFile(p, PaddedTo(kBound + 1)); }, "is larger than 64 KiB",
     "it is larger than 64 KiB (nothing was written)", false},
    {"sparse_gigabyte", [](const std::string& p) { WriteFile(p, ""), fs::resize_file(p, std::uintmax_t{1} << 30); },
     "is larger than 64 KiB", "it is larger than 64 KiB (nothing was written)", false},
    {"just_fits", [](const std::string& p) { WriteFile(p, PaddedTo(kBound)); }, "", "", false},
    {"unreadable",
     [](const std::string& p) {
         WriteFile(p, kWritten);
         fs::permissions(p, fs::perms::owner_write);
     },
     "cannot be read (permission denied)", "it cannot be read (permission denied)", true},
};

class SettingsFileKinds : public SettingsFile, public ::testing::WithParamInterface<FileCase> {
protected:
    void SetUp() override {
        SettingsFile::SetUp();
        fs::create_directories(fs::path(path_).parent_path());
    }
    void TearDown() override {
        std::error_code ignored;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add | fs::perm_options::nofollow, ignored);
        SettingsFile::TearDown();
    }
    void Make() {
        GetParam().make(path_);
        before_ = Kind();
    }
    // What stands there, and what it holds if it is a file of no great size.
    std::string Kind() const {
        const fs::file_status status = fs::symlink_status(path_);
        if (fs::is_symlink(status)) return "link to " + fs::read_symlink(path_).string();
        if (fs::is_regular_file(status) && fs::file_size(path_) <= kBound) return "file: " + ReadFile(path_);
        return "kind " + std::to_string(static_cast<int>(status.type()));
    }
    bool Read() const { return GetParam().warning[0] == '\0' || (GetParam().rootReads && geteuid() == 0); }
    std::string Warned(const std::string& problem) const { return "zoklad: " + path_ + ": " + problem + "\n"; }
    std::string before_;
};

TEST_P(SettingsFileKinds, LoadedWithOneWarningAtMostThenSavedOrLeftAlone) {
    Make();
    // In a child first: were a pipe read, it would wait here for a writer for good.
    ASSERT_EXIT(
        {
            alarm(5);
            Load();
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const FileCase& row = GetParam();
    LoadedSettings loaded;
    const std::string load = Stderr([&] { loaded = Load(); });
    if (Read()) {
        EXPECT_EQ(load, "");
        EXPECT_EQ(loaded.settings, WindowOnly(kEverything));
    } else {
        EXPECT_EQ(load, Warned(row.warning + std::string(kKeptWarning)));
        EXPECT_EQ(loaded.settings, Settings{});
    }
    EXPECT_EQ(Stderr([&] { SaveSettings(loaded, kEverything); }), "");
    EXPECT_EQ(Kind(), before_);
    EXPECT_EQ(FilesBeside(), 1u);
}

// Found by the save where the load found nothing, each is one warning, and is
// left as it is with nothing beside it.
TEST_P(SettingsFileKinds, FoundByTheSaveIsNotSavedOver) {
    const LoadedSettings loaded = Load();
    Make();
    const FileCase& row = GetParam();
    ASSERT_EXIT(
        {
            alarm(5);
            SaveSettings(loaded, kEverything);
            std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    const std::string save = Stderr([&] { SaveSettings(loaded, kEverything); });
    if (Read()) {
        EXPECT_EQ(save, "");
    } else {
        EXPECT_EQ(save, "zoklad: settings: cannot write \"" + path_ + "\": " + row.saveWarning +
                            "; the settings are not saved\n");
    }
    EXPECT_EQ(Kind(), before_);
    EXPECT_EQ(FilesBeside(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Rows, SettingsFileKinds, ::testing::ValuesIn(kFileCases),
                         [](const ::testing::TestParamInfo<FileCase>& row) { return std::string(row.param.name); });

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
    if (row.settingsExist) Write(kWritten);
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
        EXPECT_EQ(ReadFile(path_), kWritten);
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
