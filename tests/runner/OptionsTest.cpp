// The command line: what it asks for, read or refused in one line, the outputs
// it names by kind, and the usage that --help shows.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "runner/Options.h"
#include "screen/KeyCodes.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using Args = std::vector<std::string>;

// The keys of the --keys scripts in order, and the key files in theirs.
std::string Describe(const Options& o) {
    // Keys from all sources run together into one list, so where one script ends and the next
    // begins does not show. "--keys a --keys=b c" therefore reads the same as a single source
    // holding a, b and c, which GoodCommandLines relies on.
    std::vector<Key> keys;
    std::string files;
    for (const KeySource& source : o.keys) {
        keys.insert(keys.end(), source.keys.begin(), source.keys.end());
        // A source with an empty file name is a typed script. The quotes keep a name with spaces
        // in one piece.
        if (!source.file.empty()) files += " \"" + source.file + "\"";
    }
    std::ostringstream out;
    // Two Options count as equal in these tests when this text is equal, so a new field has to be
    // written out here before a test can notice it. Scaling and palette may be unset, and "none"
    // keeps that apart from a value that was asked for.
    out << "windowed=" << o.windowed << " fullscreen=" << o.fullScreen
        << " scaling=" << (o.scaling ? ScalingName(*o.scaling) : "none")
        << " palette=" << (o.palette ? o.palette->name : "none") << " scale=" << o.scale << " speed=" << o.speed
        << " headless=" << o.headless << " help=" << o.help << " version=" << o.version << " record=\"" << o.recordPath
        << "\" screenshot=\"" << o.screenshotPath << "\" state=\"" << o.statePath << "\" gif=\"" << o.gifPath
        << "\" noKeep=" << o.noKeep << " splits=" << o.splits << " verify=[";
    for (const std::string& file : o.verifyFiles) out << " " << file;
    out << " ] keys=" << KeyBytes(keys) << " files=[" << files << " ]";
    return out.str();
}

// The brackets show where each argument starts and ends, so an empty one or one with a space can
// be seen in a failure: "--speed" and " 1" give "[--speed] [ 1] ".
std::string Joined(const Args& args) {
    std::string joined;
    for (const std::string& arg : args) joined += "[" + arg + "] ";
    return joined;
}

// The command line read, or what was wrong with it.
std::string ErrorFrom(const Args& args) {
    // Both outcomes become one string, so the good and the bad tables can share this function. The
    // "accepted: " prefix keeps a command line that was read from passing for a refusal, and a
    // failed check then shows what was read.
    const Result<Options> options = ParseOptions(args);
    return options ? "accepted: " + Describe(*options) : options.error();
}

// One source with keys and no file name, which is how Describe tells a script from a key file.
std::vector<KeySource> Typed(std::vector<Key> keys) { return {{std::move(keys), {}}}; }

// Starts from default Options and lets the lambda change them, so each case states only what its
// arguments alter and every other field is checked to have kept its default.
template <typename Change>
Options With(Change change) {
    Options options;
    change(options);
    return options;
}

// Expected and parsed options are compared through Describe. The cases include both ends of each
// numeric range (scale 1 and 16, speed 0.01 and 100), a leading zero, an exponent, and switches
// that may be repeated without harm.
TEST(ParseOptions, GoodCommandLines) {
    struct Case {
        Args args;
        Options expected;
    };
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
        {{"--palette", "red-green"}, With([](Options& o) { o.palette = PaletteNamed("red-green"); })},
        {{"--palette=game"}, With([](Options& o) { o.palette = &GamePalette(); })},
        {{"--version"}, With([](Options& o) { o.version = true; })},
        {{"--help", "--version"}, With([](Options& o) {
             // Parsing accepts both and records both; it does not choose between them.
             o.help = true;
             o.version = true;
         })},
        {{"--keys", "Up Up Enter"}, With([](Options& o) {
             // The arrows are extended keys while Enter is an ordinary one, so the two helpers are
             // not interchangeable here.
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
             // Unlike --scale or --speed, --keys may be repeated, and its scripts follow one
             // another in command-line order.
             o.keys = Typed({OrdinaryKey('a'), OrdinaryKey('b'), OrdinaryKey('c')});
         })},
        {{"--no-keep"}, With([](Options& o) { o.noKeep = true; })},
        // --verify's files follow it, one after another.
        {{"--verify", "a.keys", "b.png", "--headless", "c d"}, With([](Options& o) {
             // A switch among the files does not end the list: "c d" after --headless still
             // belongs to --verify, and stays one name despite its space.
             o.verifyFiles = {"a.keys", "b.png", "c d"};
             o.headless = true;
         })},
        {{"--verify=a.keys", "--verify", "b"}, With([](Options& o) {
             // A second --verify adds to the list instead of replacing it or being refused as a
             // repeat.
             o.verifyFiles = {"a.keys", "b"};
         })},
        // Or follow the options after it.
        {{"--verify", "--splits", "runs/", "a.keys"}, With([](Options& o) {
             o.verifyFiles = {"runs/", "a.keys"};
             o.splits = true;
         })},
        {{"--splits", "--verify", "--headless", "a"}, With([](Options& o) {
             // --splits needs --verify, but the order is free: --splits may come first, so its
             // lack of --verify can be judged only once the whole line is read.
             o.verifyFiles = {"a"};
             o.splits = true;
             o.headless = true;
         })},
        {{"--headless", "--gif", "/dev/null"}, With([](Options& o) {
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
             // Each source here has no keys, only a file name, and the order given is the order
             // kept. A lone "-" is taken as the value, just as it is for --keys.
             o.keys = {{{}, "-"}, {{}, "/no/such.keys"}};
             o.statePath = "/no/such/folder/s.json";
         })},
    };
    for (const Case& c : cases) EXPECT_EQ(ErrorFrom(c.args), "accepted: " + Describe(c.expected)) << Joined(c.args);
}

// The whole message is compared, so a change of wording in the parser or in an option's
// description has to be made here too.
TEST(ParseOptions, BadCommandLines) {
    struct Case {
        Args args;
        std::string message;
    };
    // A vector, because the loops below add the numeric refusals to these cases.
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
        {{"--palette", "Red-Green"},
         "--palette needs game, red-green, blue-yellow or high-contrast, not \"Red-Green\""},
        {{"--palette"}, "--palette needs a value: --palette NAME"},
        {{"--palette=game", "--palette=game"}, "--palette is given more than once"},
        {{"--verify", "a", "--palette", "game"},
         "--verify replays its files as they are: it takes no other options but --headless and --splits"},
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
    // 0 and 17 lie just outside the range, and the last value is too big even for 64 bits. The
    // others are spellings a lenient number reader might take: a sign, a fraction, spaces,
    // hexadecimal.
    for (const char* scale : {"0", "17", "-1", "+2", "2.5", "x", "", " 2", "2 ", "0x2", "99999999999999999999"}) {
        // The "=" form hands over every value as it is. An empty one is then reported as a bad
        // number, not as a missing value.
        cases.push_back({{"--scale=" + std::string(scale)},
                         "--scale needs a whole number from 1 to 16, not \"" + std::string(scale) + "\""});
    }
    // Too slow and too fast as well: a tiny speed once overflowed the pacing's arithmetic.
    for (const char* speed : {"0", "-0", "-1", "inf", "nan", "1e999", "abc", "", "2x", " 1", "1,5", "0x2", "+2",
                              "0.0099", "100.001", "1e-3", "1e-14", "1e-320", "1e3"}) {
        // Here the value is an argument of its own, so "-1" must be taken as the speed and refused
        // as a number, whereas "--scale --windowed" counts as a missing value. "nan" compares
        // false with both bounds, so a check for "below 0.01 or above 100" alone would let it in.
        cases.push_back(
            {{"--speed", speed},
             "--speed needs a number from 0.01 to 100 (such as 2 or 0.5), not \"" + std::string(speed) + "\""});
    }
    for (const Case& c : cases) EXPECT_EQ(ErrorFrom(c.args), c.message) << Joined(c.args);
}

TEST(UsageText, ListsOptionsThatWork) {
    const std::string usage = UsageText();
    for (const char* option :
         {"--windowed", "--fullscreen", "--scale", "--scaling", "--palette", "--speed", "--keys", "--keys-file",
          "--headless", "--record", "--screenshot", "--state", "--help", "--version"}) {
        // The line break and two spaces before the name ask for an entry of its own, not a passing
        // mention. The space after it keeps "--scaling" from standing in for "--scale", and
        // "--keys-file" for "--keys".
        EXPECT_NE(usage.find("\n  " + std::string(option) + " "), std::string::npos) << option;
    }
    // And nothing it offers is refused as unknown.
    for (std::size_t at = usage.find("--"); at != std::string::npos; at = usage.find("--", at + 2)) {
        // The name ends at the first character that is neither a lower-case letter nor a dash, so
        // "--keys-file FILE" yields "--keys-file". If the text ends first, end is npos and substr
        // takes the rest.
        const std::size_t end = usage.find_first_not_of("abcdefghijklmnopqrstuvwxyz-", at + 2);
        const std::string option = usage.substr(at, end - at);
        // The option is tried alone, so one that wants a value is refused for lacking it, which is
        // fine here. A bare "--" in the usage would fail, since the parser calls that unknown too.
        EXPECT_EQ(ErrorFrom({option}).find("unknown option"), std::string::npos) << option;
    }
    // The controls, Esc's double role and the window's own keys among them.
    for (const char* token : {"chr:N", "ext:N", "PgUp", "F1-F12", "#", "-h", "Controls:", "title page", "Alt+Enter",
                              "Print Screen", "gamepad"}) {
        EXPECT_NE(usage.find(token), std::string::npos) << token;
    }
    // The limit of 80 counts bytes without the line break, so a character of several bytes uses up
    // more than one.
    std::istringstream lines(usage);
    std::string line;
    while (std::getline(lines, line)) EXPECT_LE(line.size(), 80u) << line;
}

// Each output is asked for by the option the description gives it, and is of
// that kind.
TEST(OutputOptions, EachAsksForAnOutputOfItsOwnKind) {
    // Goes full circle: kind to option name, through the parser, and back to a kind from
    // OutputFiles. A new kind has to be added to this list to be covered.
    for (const OutputKind kind : {OutputKind::State, OutputKind::Screenshot, OutputKind::Record, OutputKind::Gif}) {
        const std::string option(OptionOf(kind));
        // --headless is there for --gif, which is refused without it; the other outputs accept it
        // as well.
        const Result<Options> options = ParseOptions({option, "out", "--headless"});
        // An ASSERT, because options is dereferenced next and holds no value after a refusal.
        ASSERT_TRUE(options) << option << ": " << options.error();
        const std::vector<AskedOutput> asked = OutputFiles(*options);
        // Exactly one output: the fields left unset must add none, and asked[0] below must exist.
        ASSERT_EQ(asked.size(), 1u) << option;
        EXPECT_EQ(asked[0].kind, kind) << option;
        EXPECT_EQ(asked[0].option, option);
        EXPECT_EQ(asked[0].path, "out");
    }
}

// The refusal that BadCommandLines checks in the parser, seen here from outside by running the
// program: the exit status, the message among its errors, and no GIF left behind.
TEST_F(Runs, AGifNeedsNoWindowButAskedFor) {
    const ProgramRun refused = RunProgram({"--keys", "Space", "--gif", Path("a.gif")});
    EXPECT_EQ(refused.status, 2);
    EXPECT_NE(refused.err.find("--gif plays the run without a window: add --headless"), std::string::npos)
        << refused.err;
    // The refusal has to come before the output file is created.
    EXPECT_FALSE(fs::exists(Path("a.gif")));
}

}  // namespace
