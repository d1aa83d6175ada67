// The files a run opens before the game: its key files read in command-line
// order and bounded by the keys kept, pictures and checks that are not sound
// refused in one line, and its outputs checked but left untouched.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "files/UniqueFd.h"
#include "runner/Options.h"
#include "runner/RunFiles.h"
#include "runner/Screenshots.h"
#include "runs/PngRun.h"
#include "screen/KeyCodes.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The command line read and its files opened: the keys typed ahead, or what was
// wrong with either.
std::string Opened(const Args& args, const std::string& settings = "") {
    const Result<Options> options = ParseOptions(args);
    if (!options) return options.error();
    const Result<RunFiles> files = OpenRunFiles(*options, settings);
    return files ? "keys " + KeyBytes(files->keys) : files.error();
}

class OptionsFiles : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // What `work` returns when an ordinary user does it, to whom the folder and
    // everything in it belongs: the tests' own user, or where they run as root
    // (and may read and write anything), a child of theirs dropped to nobody.
    // A test that calls it skips first where there is no such user.
    std::string AsUser(const std::function<std::string()>& work) const {
        if (geteuid() != 0) return work();
        const User nobody = Nobody().value();
        scratch_.HandOver(nobody);
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) return "no pipe";
        UniqueFd said(ends[0]), saying(ends[1]);
        ForkedChild child(nobody, [&] {
            const std::string text = work();
            return write(saying.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
        });
        saying.reset();
        const std::string text = Drain(said.get());
        EXPECT_EQ(child.Finish(), 0);
        return text;
    }

    std::string Write(const std::string& name, const std::string& contents) const {
        WriteFile(Path(name), contents);
        return Path(name);
    }

    const ScratchFolder scratch_;
    const fs::path dir_ = scratch_.Path();
};

TEST_F(OptionsFiles, KeysAccumulateInCommandLineOrder) {
    const std::string file = Write("moves.keys", "# two moves\nb\r\nc\n");
    EXPECT_EQ(Opened({"--keys", "a", "--keys-file", file, "--keys=d", "--keys-file=" + file}),
              "keys " + KeyBytes({OrdinaryKey('a'), OrdinaryKey('b'), OrdinaryKey('c'), OrdinaryKey('d'),
                                  OrdinaryKey('b'), OrdinaryKey('c')}));
    EXPECT_EQ(Opened({"--keys-file", Write("empty.keys", "")}), "keys [ ]");
}

TEST_F(OptionsFiles, KeyFileProblemsNameTheFile) {
    const std::string bad = Write("bad.keys", "Up\n# then\nLefty\n");
    EXPECT_EQ(Opened({"--keys-file", bad}), bad + ": line 3: unknown key \"Lefty\"");
    EXPECT_EQ(Opened({"--keys-file", Path("missing.keys")}),
              "--keys-file: cannot read \"" + Path("missing.keys") + "\": no such file or directory");
    EXPECT_EQ(Opened({"--keys-file=" + dir_.string()}),
              "--keys-file: cannot read \"" + dir_.string() + "\": is a directory");
}

// Bounded by the keys kept, 2 bytes each, rather than by the script's bytes: a
// recording spells a key in up to 7, and every recording must replay.
TEST_F(OptionsFiles, KeyScriptsAreBoundedByTheKeysKept) {
    const std::string most = std::to_string(kMostKeysTypedAhead);
    std::string keys;
    for (std::size_t i = 0; i < kMostKeysTypedAhead; ++i) keys += "a\n";
    const std::string atLimit = Write("limit.keys", keys);
    const Result<Options> options = ParseOptions({"--keys-file", atLimit});
    ASSERT_TRUE(options);
    const Result<RunFiles> files = OpenRunFiles(*options, "");
    ASSERT_TRUE(files) << files.error();
    EXPECT_EQ(files->keys.size(), kMostKeysTypedAhead);
    EXPECT_EQ(files->keys.back(), OrdinaryKey('a'));
    const std::string over = Write("over.keys", keys + "b");
    EXPECT_EQ(Opened({"--keys-file", over}), "--keys-file: \"" + over + "\" brings the keys typed ahead to more than " +
                                                 most + ", the most a run takes");
    // All of them together.
    EXPECT_EQ(Opened({"--keys-file", atLimit, "--keys", "b"}),
              "--keys brings the keys typed ahead to more than " + most + ", the most a run takes");
    // Blanks are not keys, however many.
    const std::string blank = Write("blank.keys", std::string((std::size_t{64} << 20) + 1, ' ') + "Up\n\n");
    EXPECT_EQ(Opened({"--keys-file", blank}), "keys " + KeyBytes({ExtendedKey(72)}));
    // A device of one endless token is refused once the token is longer than any key.
    const std::string zeros = Opened({"--keys-file", "/dev/zero"});
    EXPECT_TRUE(zeros.starts_with("/dev/zero: line 1: unknown key \"\\x00\\x00")) << zeros;
}

TEST_F(OptionsFiles, UnreadableKeyFile) {
    if (geteuid() == 0 && !Nobody()) GTEST_SKIP() << kNoNobody;
    const std::string locked = Write("locked.keys", "Up");
    fs::permissions(locked, fs::perms::none);
    EXPECT_EQ(AsUser([&] {
                  return Opened({"--keys-file", locked});
              }),
              "--keys-file: cannot read \"" + locked + "\": permission denied");
}

const char* const kOutputOptions[] = {"--record", "--screenshot", "--state"};

std::string OutputPath(const Options& options, const std::string& option) {
    if (option == "--record") return options.recordPath;
    if (option == "--screenshot") return options.screenshotPath;
    return options.statePath;
}

TEST_F(OptionsFiles, OutputFilesAreCheckedButNotTouched) {
    const std::string existing = Write("old.out", "precious");
    const std::string fresh = Path("new.out");
    for (const std::string option : kOutputOptions) {
        for (const std::string& path : {existing, fresh}) {
            for (const Args& args : {Args{option, path}, Args{option + "=" + path}}) {
                const Result<Options> options = ParseOptions(args);
                ASSERT_TRUE(options);
                EXPECT_EQ(OutputPath(*options, option), path) << option;
                const Result<RunFiles> files = OpenRunFiles(*options, "");
                ASSERT_TRUE(files) << files.error();
                ASSERT_EQ(files->outputs.size(), 1u);
                EXPECT_EQ(files->outputs[0].file().path, path);
            }
        }
        // Refused command lines leave the files alone just the same.
        EXPECT_FALSE(ParseOptions({option, fresh, "--bogus"}));
        EXPECT_FALSE(ParseOptions({option, existing, "--scale", "0"}));
    }
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(ReadFile(existing), "precious");
    EXPECT_EQ(fs::directory_iterator(dir_)->path(), existing);  // and no temporary file left
}

TEST_F(OptionsFiles, OutputFileInTheCurrentDirectory) {
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    const std::string message = Opened({"--record", "plain.keys", "--screenshot=./plain.png"});
    fs::current_path(before);
    EXPECT_EQ(message, "keys [ ]");
    EXPECT_FALSE(fs::exists(dir_ / "plain.keys"));
}

TEST_F(OptionsFiles, UnwritableOutputs) {
    Write("file", "not a directory");
    fs::create_directory(dir_ / "folder");
    struct Case {
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {Path("nowhere/out"), "directory \"" + Path("nowhere") + "\" does not exist"},
        {Path("nowhere/deeper/out"), "directory \"" + Path("nowhere/deeper") + "\" does not exist"},
        {Path("folder"), "it is a directory"},
        {Path("folder/"), "it is a directory"},
        {Path("folder/.."), "it is a directory"},
        {Path("file/out"), "not a directory"},
    };
    for (const std::string option : kOutputOptions) {
        for (const Case& c : cases) {
            EXPECT_EQ(Opened({option, c.path}), option + ": cannot write \"" + c.path + "\": " + c.reason);
        }
    }
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
}

TEST_F(OptionsFiles, OutputsWithoutPermission) {
    if (geteuid() == 0 && !Nobody()) GTEST_SKIP() << kNoNobody;
    const std::string readOnly = Write("read-only.out", "kept");
    fs::permissions(readOnly, fs::perms::owner_read);
    fs::create_directory(dir_ / "sealed");
    fs::permissions(dir_ / "sealed", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string inSealed = Path("sealed/out");
    fs::create_directory(dir_ / "blind");
    fs::permissions(dir_ / "blind", fs::perms::owner_write);
    const std::string inBlind = Path("blind/out");
    for (const std::string option : kOutputOptions) {
        EXPECT_EQ(AsUser([&] {
                      return Opened({option, readOnly});
                  }),
                  option + ": cannot write \"" + readOnly + "\": permission denied");
        EXPECT_EQ(
            AsUser([&] {
                return Opened({option, inSealed});
            }),
            option + ": cannot write \"" + inSealed + "\": directory \"" + Path("sealed") + "\": permission denied");
        EXPECT_EQ(AsUser([&] {
                      return Opened({option, inBlind});
                  }),
                  option + ": cannot write \"" + inBlind + "\": permission denied");
    }
    EXPECT_EQ(ReadFile(readOnly), "kept");
}

// Played, one line and status 2 before the game; verified, the file's own line
// and status 1.
TEST_F(Runs, BadPicturesAndChecksAreOneLineAndNothingWritten) {
    ASSERT_EQ(RunHeadless({"--keys", "Space", "--screenshot", Path("shot.png")}).status, 0);
    const std::string png = ReadFile(Path("shot.png"));
    std::string garbage = png;
    // The chunk's compressed data, its CRC made right again by hand below, is garbled.
    const std::size_t zTXt = garbage.find("zTXt");
    ASSERT_NE(zTXt, std::string::npos);
    const std::size_t length =
        (static_cast<unsigned char>(garbage[zTXt - 2]) << 8) | static_cast<unsigned char>(garbage[zTXt - 1]);
    const std::size_t data = zTXt + 4 + std::string("zoklad-run").size() + 2;
    for (std::size_t i = data; i < zTXt + 4 + length; ++i) garbage[i] = 'x';
    const std::uint32_t crc = ZlibCrc(std::string_view(garbage).substr(zTXt, 4 + length));
    for (int i = 0; i < 4; ++i) garbage[zTXt + 4 + length + i] = static_cast<char>(crc >> (24 - 8 * i));

    // 64 MiB and one byte of run, a few hundred kilobytes packed.
    const Result<std::string> tooLong = ScreenshotPng(Screen(), std::string(kMostRunBytes + 1, ' '));
    ASSERT_TRUE(tooLong.ok()) << tooLong.error();

    struct Case {
        std::string what;
        std::string file;
        std::string said;
    };
    const Case cases[] = {
        {"a truncated PNG", png.substr(0, png.size() - 20), "the picture is cut short"},
        {"a chunk with garbage", garbage, "its run chunk does not unpack (the data is damaged)"},
        {"a check line with a bad hash", "# zoklad run 1, Zok Lad 1.0.0\n# check 0123-bad\nSpace\n",
         "line 2: a check is 16 hex digits (0-9, a-f), not \"0123-bad\""},
        {"a 64 MiB + 1 chunk", *tooLong, "its run is longer than 64 MiB, the most a picture's run may be"},
        {"a PNG without a run", "\x89PNG\r\n\x1a\n" + png.substr(8, 25) + png.substr(png.size() - 12),
         "the picture carries no run (it has no zoklad-run chunk)"},
    };
    for (const Case& c : cases) {
        const std::string file = Write("bad", c.file);
        const ProgramRun played = RunProgram({"--headless", "--keys-file", file, "--state", Path("s.json")});
        EXPECT_EQ(played.status, 2) << c.what;
        EXPECT_EQ(std::count(played.err.begin(), played.err.end(), '\n'), 1) << c.what << ": " << played.err;
        EXPECT_NE(played.err.find(file + ": " + c.said), std::string::npos) << c.what << ": " << played.err;
        EXPECT_EQ(played.out, "");
        EXPECT_FALSE(fs::exists(Path("s.json"))) << c.what;
        const ProgramRun verified = RunProgram({"--verify", file});
        EXPECT_EQ(verified.status, 1) << c.what;
        EXPECT_EQ(verified.out, file + ": " + c.said + "\n") << c.what;
        EXPECT_EQ(verified.err, "") << c.what;
    }
}

}  // namespace
