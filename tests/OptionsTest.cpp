/*
 * Checks the command line in two stages: ParseOptions turns arguments into Options without opening
 * a file, and OpenRunFiles then reads the key files and tries the outputs. Either stage's result,
 * good or bad, is flattened into one string, by ErrorFrom for the first stage and by Opened for
 * both, so that a case is a plain comparison of text. Cases that need real files share a fixture
 * with a scratch folder, which can also do its work as an ordinary user in a forked child when the
 * tests run as root. The last test holds the usage text against the parser.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "files/UniqueFd.h"
#include "runner/Options.h"
#include "runner/RunFiles.h"
#include "screen/KeyCodes.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// Writes each key as its bytes in decimal, the bytes of one key joined by dots, so that
// unprintable keys can be read in a failure. The keys 'a' and 'b' give "[ 97 98 ]", and no keys
// give "[ ]".
std::string Describe(const std::vector<Key>& keys) {
    std::ostringstream out;
    out << "[";
    for (const Key& packed : keys) {
        // Kept in a local because the loop compares addresses: key.back() must be the very
        // character the loop visits for the last dot to be left out.
        const KeyText key = packed.Text();
        out << " ";
        // Going through unsigned char keeps bytes above 127 positive where char is signed: 0x9b
        // prints as 155, not -101.
        for (char c : key) out << static_cast<int>(static_cast<unsigned char>(c)) << (&c == &key.back() ? "" : ".");
    }
    out << " ]";
    return out.str();
}

// The keys of the --keys scripts in order, and the key files in theirs.
std::string Describe(const Options& o) {
    // Flattening loses how the keys were split among sources, so two --keys options describe the
    // same as one with their keys joined. It also loses the order of scripts relative to files;
    // KeysAccumulateInCommandLineOrder checks that through Opened.
    std::vector<Key> keys;
    std::string files;
    for (const KeySource& source : o.keys) {
        keys.insert(keys.end(), source.keys.begin(), source.keys.end());
        if (!source.file.empty()) files += " \"" + source.file + "\"";
    }
    std::ostringstream out;
    // The cases of ParseOptions compare through this text, so a field of Options missing from it
    // would go unchecked there. Flags print as 0 or 1, and speed with the stream's six significant
    // digits.
    out << "windowed=" << o.windowed << " fullscreen=" << o.fullScreen
        << " scaling=" << (o.scaling ? ScalingName(*o.scaling) : "none") << " scale=" << o.scale << " speed=" << o.speed
        << " headless=" << o.headless << " help=" << o.help << " version=" << o.version << " record=\"" << o.recordPath
        << "\" screenshot=\"" << o.screenshotPath << "\" state=\"" << o.statePath << "\" gif=\"" << o.gifPath
        << "\" noKeep=" << o.noKeep << " splits=" << o.splits << " verify=[";
    for (const std::string& file : o.verifyFiles) out << " " << file;
    out << " ] keys=" << Describe(keys) << " files=[" << files << " ]";
    return out.str();
}

// The brackets show empty arguments and stray blanks when a case fails: "--scale" and " 2" give
// "[--scale] [ 2] ".
std::string Joined(const Args& args) {
    std::string joined;
    for (const std::string& arg : args) joined += "[" + arg + "] ";
    return joined;
}

// The command line read, or what was wrong with it.
std::string ErrorFrom(const Args& args) {
    const Result<Options> options = ParseOptions(args);
    // The prefix keeps an accepted command line from matching an expected message, and a failing
    // case then shows what was read.
    return options ? "accepted: " + Describe(*options) : options.error();
}

// The command line read and its files opened: the keys typed ahead, or what was
// wrong with either.
std::string Opened(const Args& args, const std::string& settings = "") {
    const Result<Options> options = ParseOptions(args);
    // A parse error returns before any file is opened, so its text is the parser's own message.
    if (!options) return options.error();
    // The opened files last no longer than this call and no run takes place, so a test that looks
    // at the folder afterwards sees what opening and letting go leave behind.
    const Result<RunFiles> files = OpenRunFiles(*options, settings);
    return files ? "keys " + Describe(files->keys) : files.error();
}

// One source with its keys and no file name, the form a --keys option takes.
std::vector<KeySource> Typed(std::vector<Key> keys) { return {{std::move(keys), {}}}; }

// Applies a change to default Options, so that a case names just the fields that its command line
// sets and still has the others compared with their defaults.
template <typename Change>
Options With(Change change) {
    Options options;
    change(options);
    return options;
}

TEST(ParseOptions, GoodCommandLines) {
    struct Case {
        Args args;
        Options expected;
    };
    // Compared through Describe, so what is expected here is the resulting values, not which
    // spelling of an option gave them.
    const Case cases[] = {
        {{}, {}},
        {{"--windowed"}, With([](Options& o) { o.windowed = true; })},
        {{"--windowed", "--windowed"}, With([](Options& o) { o.windowed = true; })},
        {{"--scale", "1"}, With([](Options& o) { o.scale = 1; })},
        {{"--scale=16"}, With([](Options& o) { o.scale = 16; })},
        {{"--scale", "07"}, With([](Options& o) { o.scale = 7; })},
        {{"--speed", "2"}, With([](Options& o) { o.speed = 2.0; })},
        {{"--speed=0.5"}, With([](Options& o) { o.speed = 0.5; })},
        {{"--speed", "1e-2"}, With([](Options& o) { o.speed = 0.01; })},
        {{"--speed", "100"}, With([](Options& o) { o.speed = 100; })},
        {{"--headless"}, With([](Options& o) { o.headless = true; })},
        {{"--help"}, With([](Options& o) { o.help = true; })},
        {{"-h"}, With([](Options& o) { o.help = true; })},
        {{"--fullscreen", "--fullscreen"}, With([](Options& o) { o.fullScreen = true; })},
        {{"--scaling", "integer"}, With([](Options& o) { o.scaling = Scaling::Integer; })},
        {{"--scaling=nearest", "--windowed"}, With([](Options& o) {
             o.scaling = Scaling::Nearest;
             o.windowed = true;
         })},
        {{"--scaling", "sharp"}, With([](Options& o) { o.scaling = Scaling::Sharp; })},
        {{"--version"}, With([](Options& o) { o.version = true; })},
        {{"--help", "--version"}, With([](Options& o) {
             o.help = true;
             o.version = true;
         })},
        {{"--keys", "Up Up Enter"}, With([](Options& o) {
             // The names of a script are separated by blanks, and a name given twice is two key
             // presses.
             o.keys = Typed({ExtendedKey(keycode::kUp), ExtendedKey(keycode::kUp), OrdinaryKey(keycode::kEnter)});
         })},
        {{"--keys=Esc"}, With([](Options& o) { o.keys = Typed({OrdinaryKey(keycode::kEsc)}); })},
        // Only the first '=' separates the value.
        {{"--keys=="}, With([](Options& o) { o.keys = Typed({OrdinaryKey('=')}); })},
        // A single dash is a value, not an option.
        {{"--keys", "-"}, With([](Options& o) { o.keys = Typed({OrdinaryKey('-')}); })},
        {{"--keys="}, {}},
        {{"--keys", "# nothing but a comment"}, {}},
        {{"--keys", "a", "--keys=b c"}, With([](Options& o) {
             // The parser sees two --keys options here, but one source of three keys matches
             // because Describe joins the sources.
             o.keys = Typed({OrdinaryKey('a'), OrdinaryKey('b'), OrdinaryKey('c')});
         })},
        {{"--no-keep"}, With([](Options& o) { o.noKeep = true; })},
        // --verify's files follow it, one after another.
        {{"--verify", "a.keys", "b.png", "--headless", "c d"}, With([](Options& o) {
             // An option in between does not end the list: "c d" after --headless is still a file
             // to verify, and its blank does not split it.
             o.verifyFiles = {"a.keys", "b.png", "c d"};
             o.headless = true;
         })},
        {{"--verify=a.keys", "--verify", "b"}, With([](Options& o) {
             // The two ways of giving a value add to the same list, which is why --verify may be
             // repeated where --scale may not.
             o.verifyFiles = {"a.keys", "b"};
         })},
        // Or follow the options after it.
        {{"--verify", "--splits", "runs/", "a.keys"}, With([](Options& o) {
             o.verifyFiles = {"runs/", "a.keys"};
             o.splits = true;
         })},
        {{"--splits", "--verify", "--headless", "a"}, With([](Options& o) {
             // Here --splits comes first and another option stands between --verify and its file;
             // neither order matters.
             o.verifyFiles = {"a"};
             o.splits = true;
             o.headless = true;
         })},
        {{"--headless", "--gif", "/dev/null"}, With([](Options& o) {
             // --headless is needed for this to be accepted; BadCommandLines has --gif without it.
             o.headless = true;
             o.gifPath = "/dev/null";
         })},
        {{"--windowed", "--scale=3", "--speed", "1.5", "--headless", "--keys", "p"}, With([](Options& o) {
             o.windowed = true;
             o.scale = 3;
             o.speed = 1.5;
             o.headless = true;
             o.keys = Typed({OrdinaryKey('p')});
         })},
        // Files are named, not opened: none of these is there.
        {{"--keys-file", "-", "--keys-file=/no/such.keys", "--state", "/no/such/folder/s.json"}, With([](Options& o) {
             // Each file is a source of its own with no keys yet, in command line order. The lone
             // dash is kept as the file's name just as it stands.
             o.keys = {{{}, "-"}, {{}, "/no/such.keys"}};
             o.statePath = "/no/such/folder/s.json";
         })},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorFrom(c.args), "accepted: " + Describe(c.expected)) << Joined(c.args);
}

TEST(ParseOptions, BadCommandLines) {
    struct Case {
        Args args;
        std::string message;
    };
    // Not const, as the loops below add the refused numbers, whose messages differ in the echoed
    // value alone.
    std::vector<Case> cases = {
        {{"--bogus"}, "unknown option \"--bogus\""},
        {{"--bogus=1"}, "unknown option \"--bogus\""},
        {{"--Windowed"}, "unknown option \"--Windowed\""},
        {{"-w"}, "unknown option \"-w\""},
        {{"-h=1"}, "-h takes no value"},
        {{"--windowed", "--fullscreen"}, "--windowed and --fullscreen contradict each other"},
        {{"--fullscreen", "--windowed"}, "--windowed and --fullscreen contradict each other"},
        {{"--scaling", "smooth"}, "--scaling needs sharp, integer or nearest, not \"smooth\""},
        {{"--scaling=Sharp"}, "--scaling needs sharp, integer or nearest, not \"Sharp\""},
        {{"--scaling"}, "--scaling needs a value: --scaling MODE"},
        {{"--scaling=sharp", "--scaling=sharp"}, "--scaling is given more than once"},
        {{"--"}, "unknown option \"--\""},
        {{"play"}, "unexpected argument \"play\""},
        // Several keys must be one argument.
        {{"--keys", "Up", "Up"}, "unexpected argument \"Up\""},
        {{"--windowed=yes"}, "--windowed takes no value"},
        {{"--help="}, "--help takes no value"},
        {{"--scale"}, "--scale needs a value: --scale N"},
        {{"--scale", "--windowed"}, "--scale needs a value: --scale N"},
        {{"--speed"}, "--speed needs a value: --speed F"},
        {{"--keys"}, "--keys needs a value: --keys SCRIPT"},
        {{"--keys-file"}, "--keys-file needs a value: --keys-file FILE"},
        {{"--record"}, "--record needs a value: --record FILE"},
        {{"--screenshot", "--headless"}, "--screenshot needs a value: --screenshot FILE"},
        {{"--state"}, "--state needs a value: --state FILE"},
        {{"--verify"}, "--verify needs a value: --verify FILE..."},
        {{"--verify", "--splits", "--headless"}, "--verify needs a value: --verify FILE..."},
        {{"--verify="}, "--verify needs a file name"},
        {{"--verify", "a", "--keys", "Esc"},
         "--verify replays its files as they are: it takes no other options but --headless and --splits"},
        {{"--speed", "2", "--verify", "a"},
         "--verify replays its files as they are: it takes no other options but --headless and --splits"},
        {{"--splits", "--headless"}, "--splits lists the splits of the runs --verify replays: add --verify"},
        {{"--splits", "a.keys"}, "unexpected argument \"a.keys\""},
        {{"--gif", "/dev/null"}, "--gif plays the run without a window: add --headless"},
        {{"--headless", "--gif"}, "--gif needs a value: --gif FILE"},
        {{"--no-keep=yes"}, "--no-keep takes no value"},
        {{"--record="}, "--record needs a file name"},
        {{"--keys-file="}, "--keys-file needs a file name"},
        {{"--keys", "Lefty"}, "--keys: line 1: unknown key \"Lefty\""},
        {{"--keys=Up\nchr:300"}, "--keys: line 2: chr:300 is out of range (1-255)"},
        {{"--scale", "2", "--scale", "3"}, "--scale is given more than once"},
        {{"--speed=2", "--speed=2"}, "--speed is given more than once"},
        // The first bad argument is the one reported.
        {{"--bogus", "--scale", "0"}, "unknown option \"--bogus\""},
    };
    // 0 and 17 lie just outside the range and the last value is too big for 64 bits. Signs,
    // blanks, fractions and hexadecimal are refused even where the number would fit, while the
    // leading zero of "07" is accepted in GoodCommandLines.
    for (const char* scale : {"0", "17", "-1", "+2", "2.5", "x", "", " 2", "2 ", "0x2", "99999999999999999999"}) {
        cases.push_back({{"--scale=" + std::string(scale)},
                         "--scale needs a whole number from 1 to 16, not \"" + std::string(scale) + "\""});
    }
    // Too slow and too fast as well: a tiny speed once overflowed the pacing's arithmetic.
    for (const char* speed : {"0", "-0", "-1", "inf", "nan", "1e999", "abc", "", "2x", " 1", "1,5", "0x2", "+2",
                              "0.0099", "100.001", "1e-3", "1e-14", "1e-320", "1e3"}) {
        // 0.0099 and 100.001 lie just outside the range; 1e3 is well formed but means 1000, and
        // 1e999 is beyond a double. The value is an argument of its own here, so "-0" and "-1"
        // also show that one leading dash does not turn a value into an option, whereas "--scale"
        // followed by "--windowed" counts as a missing value.
        cases.push_back(
            {{"--speed", speed},
             "--speed needs a number from 0.01 to 100 (such as 2 or 0.5), not \"" + std::string(speed) + "\""});
    }
    // The whole message is compared, so changing its wording in the parser means changing it here
    // too.
    for (const Case& c : cases) EXPECT_EQ(ErrorFrom(c.args), c.message) << Joined(c.args);
}

// Gives each test a scratch folder of its own, as GoogleTest builds a new fixture object for each
// test.
class OptionsFiles : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return (dir_ / name).string(); }

    // What `work` returns when an ordinary user does it, to whom the folder and
    // everything in it belongs: the tests' own user, or where they run as root
    // (and may read and write anything), a child of theirs dropped to nobody.
    // A test that calls it skips first where there is no such user.
    std::string AsUser(const std::function<std::string()>& work) const {
        // An ordinary user is already bound by file permissions, so the work is done in this
        // process and no child is needed.
        if (geteuid() != 0) return work();
        // There must be a user to take here, which is what the skip in the calling tests makes
        // sure of.
        const User nobody = Nobody().value();
        // Done before the fork and while still root, since the child has given up the rights it
        // takes. The files of a test must therefore be written before it calls AsUser.
        scratch_.HandOver(nobody);
        int ends[2];
        // The text returned here matches no expected message, so a failure to make the pipe fails
        // the test that called.
        if (::pipe2(ends, O_CLOEXEC) != 0) return "no pipe";
        UniqueFd said(ends[0]), saying(ends[1]);
        // The child gets its copy of the writing end through the fork. Nothing but the text comes
        // back: whatever `work` changes in memory is lost with the child. A write cut short makes
        // the lambda return false rather than pass on half a message.
        ForkedChild child(nobody, [&] {
            const std::string text = work();
            return write(saying.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size());
        });
        // Drain reads until no writer is left, so the parent's own copy of the writing end must be
        // closed or the read would never end. It can be closed only after the fork, as the child
        // needs it open to inherit it.
        saying.reset();
        // Read before waiting for the child: a text larger than the pipe's buffer would block the
        // child's write while the parent waited for it to finish.
        const std::string text = Drain(said.get());
        EXPECT_EQ(child.Finish(), 0);
        return text;
    }

    // Returns the full path so that a call can stand directly in an argument list.
    std::string Write(const std::string& name, const std::string& contents) const {
        WriteFile(Path(name), contents);
        return Path(name);
    }

    // Must be declared before dir_, whose initialiser calls it; members are built in the order of
    // their declaration.
    const ScratchFolder scratch_;
    const fs::path dir_ = scratch_.Path();
};

TEST_F(OptionsFiles, KeysAccumulateInCommandLineOrder) {
    // The comment line gives no key, and the line that ends in \r\n gives a plain b, without the
    // carriage return.
    const std::string file = Write("moves.keys", "# two moves\nb\r\nc\n");
    // The file is named twice and read twice, each time at its place among the scripts: a, then b
    // c, then d, then b c again.
    EXPECT_EQ(Opened({"--keys", "a", "--keys-file", file, "--keys=d", "--keys-file=" + file}),
              "keys " + Describe({OrdinaryKey('a'), OrdinaryKey('b'), OrdinaryKey('c'), OrdinaryKey('d'),
                                  OrdinaryKey('b'), OrdinaryKey('c')}));
    // An empty key file is no error; it adds no keys.
    EXPECT_EQ(Opened({"--keys-file", Write("empty.keys", "")}), "keys [ ]");
}

TEST_F(OptionsFiles, KeyFileProblemsNameTheFile) {
    const std::string bad = Write("bad.keys", "Up\n# then\nLefty\n");
    // A mistake inside a file is reported under the file's name and line, while a file that cannot
    // be read at all is reported under the option that named it.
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
    // One key to a line, two bytes each, to exactly the number allowed.
    for (std::size_t i = 0; i < kMostKeysTypedAhead; ++i) keys += "a\n";
    const std::string atLimit = Write("limit.keys", keys);
    // Taken through both stages by hand, as Opened would give back a text of all these keys where
    // their number and the last of them are enough.
    const Result<Options> options = ParseOptions({"--keys-file", atLimit});
    ASSERT_TRUE(options);
    const Result<RunFiles> files = OpenRunFiles(*options, "");
    ASSERT_TRUE(files) << files.error();
    EXPECT_EQ(files->keys.size(), kMostKeysTypedAhead);
    EXPECT_EQ(files->keys.back(), OrdinaryKey('a'));
    // The limit itself is accepted, so a single further key is the smallest script to be refused.
    const std::string over = Write("over.keys", keys + "b");
    // The message names the source that went over the limit: the file's path here, and plain
    // --keys in the next check, where the file alone had just fitted.
    EXPECT_EQ(Opened({"--keys-file", over}), "--keys-file: \"" + over + "\" brings the keys typed ahead to more than " +
                                                 most + ", the most a run takes");
    // All of them together.
    EXPECT_EQ(Opened({"--keys-file", atLimit, "--keys", "b"}),
              "--keys brings the keys typed ahead to more than " + most + ", the most a run takes");
    // Blanks are not keys, however many.
    const std::string blank = Write("blank.keys", std::string((std::size_t{64} << 20) + 1, ' ') + "Up\n\n");
    // The file has 64 MiB and one more blank, 67108865 bytes, before its first key, and the blank
    // line after it adds nothing. Up is the extended key 72.
    EXPECT_EQ(Opened({"--keys-file", blank}), "keys " + Describe({ExtendedKey(72)}));
    // A device of one endless token is refused once the token is longer than any key.
    const std::string zeros = Opened({"--keys-file", "/dev/zero"});
    // Compared by its start alone. The zero bytes are shown escaped as \x00, so the message stays
    // printable.
    EXPECT_TRUE(zeros.starts_with("/dev/zero: line 1: unknown key \"\\x00\\x00")) << zeros;
}

TEST_F(OptionsFiles, UnreadableKeyFile) {
    // Root reads files whatever their permissions, so without another user to become there is
    // nothing to test.
    if (geteuid() == 0 && !Nobody()) GTEST_SKIP() << kNoNobody;
    const std::string locked = Write("locked.keys", "Up");
    // Taken away after the contents are written. The owner is denied as well, so it does not
    // matter that AsUser makes the reading user the owner.
    fs::permissions(locked, fs::perms::none);
    EXPECT_EQ(AsUser([&] {
                  return Opened({"--keys-file", locked});
              }),
              "--keys-file: cannot read \"" + locked + "\": permission denied");
}

// The options that take one output file each and share the same checks and messages; the tests
// below go through them in turn.
const char* const kOutputOptions[] = {"--record", "--screenshot", "--state"};

// Whatever is neither --record nor --screenshot gets the state path, so an option added to
// kOutputOptions needs a branch of its own here.
std::string OutputPath(const Options& options, const std::string& option) {
    if (option == "--record") return options.recordPath;
    if (option == "--screenshot") return options.screenshotPath;
    return options.statePath;
}

TEST_F(OptionsFiles, OutputFilesAreCheckedButNotTouched) {
    const std::string existing = Write("old.out", "precious");
    const std::string fresh = Path("new.out");
    // Made into a string for each round, as the array holds plain C strings and the arguments and
    // messages below are built with +.
    for (const std::string option : kOutputOptions) {
        for (const std::string& path : {existing, fresh}) {
            // The value as an argument of its own and after '=' must name the same file.
            for (const Args& args : {Args{option, path}, Args{option + "=" + path}}) {
                const Result<Options> options = ParseOptions(args);
                ASSERT_TRUE(options);
                EXPECT_EQ(OutputPath(*options, option), path) << option;
                // Opened and let go again within the round without a run, which must neither
                // create the new file nor empty the old one.
                const Result<RunFiles> files = OpenRunFiles(*options, "");
                ASSERT_TRUE(files) << files.error();
                // One option was given, so one output is opened; the other two kinds ask for
                // nothing.
                ASSERT_EQ(files->outputs.size(), 1u);
                EXPECT_EQ(files->outputs[0].file().path, path);
            }
        }
        // Refused command lines leave the files alone just the same.
        EXPECT_FALSE(ParseOptions({option, fresh, "--bogus"}));
        // The output comes before the bad argument, so the parser has already met its path when it
        // refuses the line.
        EXPECT_FALSE(ParseOptions({option, existing, "--scale", "0"}));
    }
    // Checked after 12 openings in all: three options, two paths and two spellings.
    EXPECT_FALSE(fs::exists(fresh));
    EXPECT_EQ(ReadFile(existing), "precious");
    EXPECT_EQ(fs::directory_iterator(dir_)->path(), existing);  // and no temporary file left
}

TEST_F(OptionsFiles, OutputFileInTheCurrentDirectory) {
    // The current directory belongs to the whole process, so it is remembered here and put back
    // right after the call, before the results are checked.
    const fs::path before = fs::current_path();
    fs::current_path(dir_);
    // "plain.keys" has no directory part at all and "./plain.png" names the current one; both must
    // be taken as lying in the current directory.
    const std::string message = Opened({"--record", "plain.keys", "--screenshot=./plain.png"});
    fs::current_path(before);
    EXPECT_EQ(message, "keys [ ]");
    EXPECT_FALSE(fs::exists(dir_ / "plain.keys"));
}

TEST_F(OptionsFiles, UnwritableOutputs) {
    // A regular file that one of the cases uses as if it were a folder.
    Write("file", "not a directory");
    fs::create_directory(dir_ / "folder");
    struct Case {
        std::string path;
        std::string reason;
    };
    // A missing folder is reported as the whole directory part of the path, "nowhere/deeper"
    // rather than the first part that is not there. "folder/.." is the scratch folder itself, so
    // its spelling does not hide that it is a directory.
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
            // The parser takes these paths as they are; the message comes from opening them.
            EXPECT_EQ(Opened({option, c.path}), option + ": cannot write \"" + c.path + "\": " + c.reason);
        }
    }
    // Refusing a path must not create the folders that it lacks.
    EXPECT_FALSE(fs::exists(dir_ / "nowhere"));
}

TEST_F(OptionsFiles, OutputsWithoutPermission) {
    if (geteuid() == 0 && !Nobody()) GTEST_SKIP() << kNoNobody;
    const std::string readOnly = Write("read-only.out", "kept");
    // Written first and made read-only afterwards, since an ordinary user could not fill it the
    // other way round.
    fs::permissions(readOnly, fs::perms::owner_read);
    fs::create_directory(dir_ / "sealed");
    // Read and execute without write: names in the folder can be looked up but none can be added,
    // so the message blames the folder.
    fs::permissions(dir_ / "sealed", fs::perms::owner_read | fs::perms::owner_exec);
    const std::string inSealed = Path("sealed/out");
    fs::create_directory(dir_ / "blind");
    // Write without execute: not even a lookup inside the folder is allowed, so whether the file
    // exists cannot be told and the message does not name the folder.
    fs::permissions(dir_ / "blind", fs::perms::owner_write);
    const std::string inBlind = Path("blind/out");
    // AsUser wraps each attempt by itself, so that as root each of the nine, three paths for three
    // options, has a child of its own.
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
    // Read back as the tests' own user, to whom the permission to read was left.
    EXPECT_EQ(ReadFile(readOnly), "kept");
}

TEST(UsageText, ListsOptionsThatWork) {
    const std::string usage = UsageText();
    for (const char* option : {"--windowed", "--fullscreen", "--scale", "--scaling", "--speed", "--keys", "--keys-file",
                               "--headless", "--record", "--screenshot", "--state", "--help", "--version"}) {
        // An option's entry starts a line, indented by two blanks, with a blank after the name.
        // That blank keeps the line of --scaling from standing in for --scale.
        EXPECT_NE(usage.find("\n  " + std::string(option) + " "), std::string::npos) << option;
    }
    // And nothing it offers is refused as unknown.
    for (std::size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
        // A name runs on through small letters and dashes, so "--scale N" gives "--scale". Where
        // the text ends with a name, find_first_not_of gives npos and substr takes the rest.
        const std::size_t end = usage.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
        const std::string option = usage.substr(at, end - at);
        // The name is tried alone, so an option that needs a value is refused for lacking it,
        // which is fine here; being unknown is what must not happen.
        EXPECT_EQ(ErrorFrom({option}).find("unknown option"), std::string::npos) << option;
    }
    // The controls, Esc's double role and the window's own keys among them.
    for (const char* token : {"chr:N", "ext:N", "PgUp", "F1-F12", "#", "-h", "Controls:", "title page", "Alt+Enter",
                              "Print Screen", "gamepad"}) {
        EXPECT_NE(usage.find(token), std::string::npos) << token;
    }
    // Each line of the usage text must fit a terminal 80 columns wide.
    std::istringstream lines(usage);
    std::string line;
    while (std::getline(lines, line)) EXPECT_LE(line.size(), 80u) << line;
}

}  // namespace
