/*
 * Turns the command line into Options and writes the text of --help, both from one table,
 * kKnownOptions. ParseOptions looks each argument up in the table and calls that entry's apply,
 * which checks the value and stores it. The rules between --verify, --splits, --gif, --gif-keys,
 * --at and --headless wait until all the arguments are read, so their order does not matter.
 * UsageText goes through the same entries, and OutputFiles and OptionOf link the output paths back
 * to the options that set them. A bad command line comes back as a Failure with one line of text.
 */
#include "runner/Options.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "messages/Messages.h"
#include "runner/HelpMarkup.h"
#include "runs/KeyScript.h"
#include "runs/Speed.h"
#include "window/Controls.h"

namespace {

Result<int> ParseScale(std::string_view option, const std::string& value) {
    constexpr int kLargest = 16;
    int scale = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, scale);
    // The whole value must be the number: from 2x, from_chars reads 2 and stops at the x, short of
    // the end. A number too large for an int sets the error, an empty value does too, and 0 or -1
    // falls to the range.
    if (error != std::errc() || stop != end || scale < 1 || scale > kLargest) {
        return Failure{std::string(option) + " needs a whole number from 1 to " + std::to_string(kLargest) + ", not " +
                       Quoted(value)};
    }
    return scale;
}

Result<double> SpeedOption(std::string_view option, const std::string& value) {
    Result<double> speed = ParseSpeed(value);
    // ParseSpeed's message does not name the option, so the name is put before it here.
    if (!speed) return Failure{std::string(option) + " " + speed.error()};
    return speed;
}

Result<Scaling> ParseScaling(std::string_view option, const std::string& value) {
    if (auto scaling = ScalingNamed(value)) return *scaling;
    return Failure{std::string(option) + " needs sharp, integer or nearest, not " + Quoted(value)};
}

Result<const DisplayPalette*> ParsePalette(std::string_view option, const std::string& value) {
    if (const DisplayPalette* palette = PaletteNamed(value)) return palette;
    return Failure{std::string(option) + " needs " + PaletteNames("or") + ", not " + Quoted(value)};
}

// --palette's texts, their names from the palettes' table.
const std::string kPaletteHelp =
    "the window's colours: " + PaletteNames("or") + " (default: `palette =` in the settings file, else game)";

std::string PaletteManual() {
    std::string manual =
        "Show the game in the colours of the palette *NAME*, in the window only: the screen the game reads, the\n"
        "screenshots, GIFs and checks keep the game's own.\n"
        "The default is the settings file's `palette = `*NAME* under `[window]`, which the window writes as it\n"
        "closes (see `FILES`), or else the game's own.\n"
        "The palettes:";
    const std::span<const DisplayPalette> palettes = DisplayPalettes();
    // Each palette gets a line of its own. With three, the first two lines end in a semicolon, and
    // the third begins with "and" and ends in a full stop.
    for (std::size_t i = 0; i < palettes.size(); ++i) {
        const bool last = i + 1 == palettes.size();
        manual += last ? "\nand `" : "\n`";
        ((manual += palettes[i].name) += "`, ") += palettes[i].description;
        manual += last ? '.' : ';';
    }
    return manual;
}
// This and kPaletteHelp must stay above kKnownOptions: objects in one file are initialised from
// top to bottom, and the table's entry for --palette is made from both.
const std::string kPaletteManual = PaletteManual();

// Sets `field` from a parsed value, or passes the parser's failure on.
template <class T, class Field>
Status Take(Result<T> parsed, Field& field) {
    // A failed parse leaves the field as it was. Field is a type of its own, so the value can go
    // into whatever it can be assigned to, such as an optional.
    if (!parsed) return Failure{parsed.error()};
    field = std::move(*parsed);
    return Ok();
}

Status AddKeys(Options& options, std::string_view option, const std::string& script) {
    // The script is parsed at once, so a bad token is reported while the command line is read,
    // under the option's name. For --keys-file only the file's name is stored.
    Result<std::vector<Key>> keys = ParseKeyScript(script, option);
    if (!keys) return Failure{keys.error()};
    // The second member is the file's name, empty here. Each --keys adds an entry of its own,
    // which keeps the scripts and the files in command-line order.
    options.keys.push_back({std::move(*keys), {}});
    return Ok();
}

Status SetFile(std::string_view option, const std::string& path, std::string& field) {
    // An empty name, as in --record=, has to fail here: later an empty field means that the option
    // was not given.
    if (path.empty()) return Failure{std::string(option) + " needs a file name"};
    field = path;
    return Ok();
}

Status AddVerifyFile(Options& options, std::string_view option, const std::string& path) {
    if (path.empty()) return Failure{std::string(option) + " needs a file name"};
    options.verifyFiles.push_back(path);
    return Ok();
}

// --verify replays its files, one by one, and nothing else.
Status CheckVerifyAlone(const Options& options) {
    if (options.verifyFiles.empty()) {
        // Only --verify gives --splits something to list, and its files may come after --splits,
        // so this cannot be decided while the arguments are still being read.
        if (options.splits) return Failure{"--splits lists the splits of the runs --verify replays: add --verify"};
        return Ok();
    }
    // An option counts as given when its field is off its default, so --speed 1 beside --verify
    // passes. --gif-keys need not be in this list: with --gif the output files catch it, and
    // without --gif ParseOptions refuses it further on. A new option that --verify should refuse
    // has to be added here.
    const bool others = options.windowed || options.fullScreen || options.scale != 0 || options.scaling ||
                        options.palette || options.speed != 1.0 || !options.keys.empty() ||
                        !OutputFiles(options).empty() || options.noKeep || options.at;
    if (others) {
        return Failure{"--verify replays its files as they are: it takes no other options but --headless and --splits"};
    }
    return Ok();
}

// The field comes as a pointer to a member, so that one function can set a switch of the caller's
// choice.
Status SetSwitch(bool Options::*field, Options& options) {
    options.*field = true;
    return Ok();
}

// clang-format off
const KnownOption kKnownOptions[] = {
    {.name = "--windowed", .help = "play in a window (default: as the last run ended)",
     .manual = "Play in a window.",
     .apply = [](Options& o, std::string_view, const std::string&) -> Status {
         // This entry and the next each look for the other, so the clash is found in either order.
         // Giving the same one twice is no error.
         if (o.fullScreen) return Failure{"--windowed and --fullscreen contradict each other"};
         return SetSwitch(&Options::windowed, o);
     }},
    {.name = "--fullscreen", .help = "play full-screen, the default the first time",
     .manual = "Play full-screen, with or without a window manager.",
     .apply = [](Options& o, std::string_view, const std::string&) -> Status {
         if (o.windowed) return Failure{"--windowed and --fullscreen contradict each other"};
         return SetSwitch(&Options::fullScreen, o);
     }},
    {.name = "--scale", .argument = "N", .help = "window N times 640 x 480, 1-16 (default: as large as fits)",
     .manual = "Make the window *N* times 640×480, from 1 to 16.\n"
               "The default is the size the window had last time, or else the largest that fits.\n"
               "A size too big for the desktop shrinks to the largest that fits, with a note.\n"
               "What fits is what the usable part of the desktop (without its panels) holds with the window\n"
               "manager's frame around the window; the window opens centred in it, on the display the pointer\n"
               "is on.",
     .once = true,
     .apply = [](Options& o, std::string_view name, const std::string& v) {
         // ParseScale gives at least 1, which leaves 0 in o.scale to mean that no scale was asked
         // for.
         return Take(ParseScale(name, v), o.scale);
     }},
    {.name = "--scaling", .argument = "MODE", .help = "how the picture fills it: sharp (default), integer, nearest",
     .manual = "How the picture fills the window or screen, always 4:3, centred, with black borders:\n"
               "`sharp` (the default: the largest whole multiple with crisp pixels, then smoothed the rest of\n"
               "the way), `integer` (the largest whole multiple only) or `nearest` (each screen pixel from the\n"
               "nearest game pixel).",
     .once = true,
     .apply = [](Options& o, std::string_view name, const std::string& v) {
         return Take(ParseScaling(name, v), o.scaling);
     }},
    {.name = "--palette", .argument = "NAME", .help = kPaletteHelp, .manual = kPaletteManual, .once = true,
     .apply = [](Options& o, std::string_view name, const std::string& v) {
         return Take(ParsePalette(name, v), o.palette);
     }},
    {.name = "--speed", .argument = "F", .help = "run F times as fast, 0.01-100 (such as 2 or 0.5)",
     .manual = "Run *F* times as fast, from 0.01 to 100, such as 2 or 0.5.\n"
               "A walk step takes 40\u00a0ms at speed 1.",
     .once = true,
     .apply = [](Options& o, std::string_view name, const std::string& v) {
         return Take(SpeedOption(name, v), o.speed);
     }},
    {.name = "--keys", .argument = "SCRIPT", .help = "type the keys of SCRIPT before any from the keyboard",
     .manual = "Type the keys of the key script *SCRIPT* before any from the keyboard.",
     .apply = [](Options& o, std::string_view name, const std::string& v) { return AddKeys(o, name, v); }},
    {.name = "--keys-file", .argument = "FILE", .help = "type the keys of the key script in FILE (-: standard input)",
     .manual = "Type the keys of the key script in *FILE* (a pipe or a device too; `-` is standard input).\n"
               "A picture the game saved plays the run it carries.\n"
               "A run takes 33554432 keys at most in all (2 bytes each, 64\u00a0MiB), however many bytes spell them.\n"
               "`--keys` and `--keys-file` may repeat; their keys are typed in command-line order.",
     .apply = [](Options& o, std::string_view name, const std::string& v) -> Status {
         std::string file;
         // The name is checked in a local string first, so an empty one adds no entry to o.keys.
         if (Status named = SetFile(name, v, file); !named) return named;
         // The mirror of AddKeys: no keys yet, only the name of the file, or - for standard input,
         // in its place among the scripts.
         o.keys.push_back({{}, std::move(file)});
         return Ok();
     }},
    {.name = "--headless", .help = "run without a window, until the typed-ahead keys run out",
     .manual = "Run without a window and without waits: the typed-ahead keys are the keyboard, and the run\n"
               "stops when they run out.",
     .apply = [](Options& o, std::string_view, const std::string&) { return SetSwitch(&Options::headless, o); }},
    {.name = "--record", .argument = "FILE", .help = "write the run to FILE: every key the game read, and checks",
     .manual = "Write the run to *FILE*: every key the game read, as a key script to replay with `--keys-file`,\n"
               "with checks of the game at each text screen, after every 100 keys and at the end; see `RUNS`\n"
               "below.\n"
               "Keys taken back with `Ctrl+Z` are left out, and a run that took any back begins with the\n"
               "comment `# assisted: `*N*` moves taken back`.",
     .output = OutputKind::Record, .once = true,
     .apply = [](Options& o, std::string_view name, const std::string& v) { return SetFile(name, v, o.recordPath); }},
    {.name = "--screenshot", .argument = "FILE", .help = "save the screen as a PNG image in FILE when the run ends",
     .manual = "When the run ends, save the screen as a PNG image in *FILE*.",
     .output = OutputKind::Screenshot, .once = true,
     .apply = [](Options& o, std::string_view name, const std::string& v) {
         return SetFile(name, v, o.screenshotPath);
     }},
    {.name = "--state", .argument = "FILE", .help = "write the game's state to FILE as JSON when the run ends",
     .manual = "When the run ends, write the game's state to *FILE* as JSON; see `STATE FILE` below.",
     .output = OutputKind::State, .once = true,
     .apply = [](Options& o, std::string_view name, const std::string& v) { return SetFile(name, v, o.statePath); }},
    {.name = "--gif", .argument = "FILE", .help = "write the run as an animated GIF to FILE (with --headless)",
     .manual = "With `--headless`: write the run as an animated GIF to *FILE*, in the game's colours, paced as a\n"
               "window paces it, looping; written as the run plays, so that a run of any length takes little\n"
               "memory.",
     .output = OutputKind::Gif, .once = true,
     .apply = [](Options& o, std::string_view name, const std::string& v) { return SetFile(name, v, o.gifPath); }},
    {.name = "--gif-keys", .help = "show the keys the game reads under the GIF (with --gif)",
     .manual = "With `--gif`: show the keys the game reads in a strip under the GIF's picture, by their names in\n"
               "key scripts, in the game's own font: each in the frame where the game reads it, bright, and\n"
               "those before it dim.",
     .apply = [](Options& o, std::string_view, const std::string&) { return SetSwitch(&Options::gifKeys, o); }},
    {.name = "--at", .argument = "K", .help = "with --headless: play only the first K keys typed ahead",
     .manual = "With `--headless`: play only the first *K* keys typed ahead, so that every output is the game\n"
               "as it stands when it asks for key *K*+1 (`--at 0`: for the first), as a headless run of those\n"
               "keys leaves it. A *K* larger than the number of keys typed ahead is refused.",
     .once = true,
     .apply = [](Options& o, std::string_view name, const std::string& v) {
         return Take(ParseKeyCount(name, v), o.at);
     }},
    {.name = "--verify", .argument = "FILE...", .help = "replay each run, picture or folder of them and say whether it holds",
     .manual = "Replay each run or picture headless, as many at once as the processors it may use, and print\n"
               "one line for each, in order: whether it verified (every check's hash, variables, keys and time),\n"
               "with how the game went and the game's time (`won in 0:41.37`), or the key after which the game\n"
               "no longer matches its checks and what differs.\n"
               "A folder stands for the files directly in it, in name order; a file that is not a run is a line\n"
               "of its own, and the others are verified all the same.\n"
               "It takes no other options but `--headless` and `--splits`.",
     .apply = [](Options& o, std::string_view name, const std::string& v) { return AddVerifyFile(o, name, v); }},
    {.name = "--splits", .help = "with --verify: list each verified run's splits under its line",
     .manual = "With `--verify`: under each verified run's line, list its splits, one a line, with the game's\n"
               "time and the key that made each: `0:04.64 key 25: box killed`. The splits are each text\n"
               "screen left, the box killed, the escape that wins stage 1, a fatal fall and Esc.",
     .apply = [](Options& o, std::string_view, const std::string&) { return SetSwitch(&Options::splits, o); }},
    {.name = "--no-keep", .help = "keep no record of this game in the runs folder",
     .apply = [](Options& o, std::string_view, const std::string&) { return SetSwitch(&Options::noKeep, o); }},
    {.name = "--help", .shortName = "-h", .help = "show this help and exit",
     .manual = "Show a summary of the options and the controls, and exit.",
     .apply = [](Options& o, std::string_view, const std::string&) { return SetSwitch(&Options::help, o); }},
    {.name = "--version", .help = "show the version and exit",
     .apply = [](Options& o, std::string_view, const std::string&) { return SetSwitch(&Options::version, o); }},
};
// clang-format on

const KnownOption* FindOption(std::string_view name) {
    // The pointer returned is into the table, which lives until the program ends, so ParseOptions
    // can hold on to it from one argument to the next.
    for (const KnownOption& known : kKnownOptions) {
        // An option without a short name has an empty one there, which must not count as a match.
        if (known.name == name || (!known.shortName.empty() && known.shortName == name)) return &known;
    }
    return nullptr;
}

// Gives "--scale N" for an option with a value and the bare name for a switch. The entries of
// --help and the messages about a missing value both use this form.
std::string OptionWithArgument(const KnownOption& known) {
    std::string text(known.name);
    if (!known.argument.empty()) (text += ' ') += known.argument;
    return text;
}

// One entry of --help: its name, then its help from the help column on, in
// lines of at most kHelpWidth; a name too long for it has a line to itself.
// `help` is in pieces that stay whole, each a word or more.
constexpr std::size_t kHelpColumn = 21;
constexpr std::size_t kHelpWidth = 80;

std::string HelpEntry(const std::string& name, const std::vector<std::string>& help) {
    std::string text = "  " + name;
    const std::string indent(kHelpColumn, ' ');
    // At least one space must part the name from its help. After the two leading spaces a name of
    // up to 18 characters fits: "--screenshot FILE" has 17 and makes 19, and 19 + 1 is within 21.
    if (text.size() + 1 > kHelpColumn) {
        (text += '\n') += indent;
    } else {
        text.resize(kHelpColumn, ' ');
    }
    // The length of the line so far. While it equals kHelpColumn the line holds no piece yet, so
    // the next one goes in without a space before it and without a test of its length; a piece too
    // long for a line therefore cannot cause a string of empty lines.
    std::size_t width = kHelpColumn;
    for (const std::string& piece : help) {
        // The 1 is the space before the piece: at width 70 a piece of 9 ends exactly at 80 and
        // stays, while one of 10 starts a new line.
        if (width > kHelpColumn && width + 1 + piece.size() > kHelpWidth) {
            (text += '\n') += indent;
            width = kHelpColumn;
        } else if (width > kHelpColumn) {
            text += ' ';
            ++width;
        }
        text += piece;
        width += piece.size();
    }
    return text + "\n";
}

// Splits at white space of every kind, line breaks included, so that HelpEntry alone decides where
// lines end. Blank text gives no words.
std::vector<std::string> Words(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream stream(text);
    for (std::string word; stream >> word;) words.push_back(word);
    return words;
}

std::string KeysHelp(const KeyHelp& key) {
    std::string name(key.keys);
    if (!key.alternates.empty()) ((name += " (or ") += key.alternates) += ')';
    // The marks come off before the text is split, since a marked span may hold several words.
    std::vector<std::string> help = Words(PlainText(key.help));
    // Added as one piece, so that no line break falls inside the brackets.
    if (!key.gamepad.empty()) help.push_back("(gamepad: " + std::string(key.gamepad) + ")");
    return HelpEntry(name, help);
}

}  // namespace

// Goes through the arguments once, from left to right, and stops at the first fault. An option
// that needs a value may take the next argument with it, which moves i on by one more.
Result<Options> ParseOptions(const std::vector<std::string>& args) {
    Options options;
    // The options already met that may be given only once. The views are of the table's names,
    // which outlive this call.
    std::set<std::string_view> given;
    const KnownOption* filesLater = nullptr;  // --verify, its files after the options that follow it
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone - begins with a dash too, so it is looked up as an option and refused. As the
        // value of --keys-file it never gets here, because the option has taken it already.
        if (!arg.starts_with("-")) {
            // --verify's files may follow it one after another.
            if (options.verifyFiles.empty() && !filesLater) return Failure{"unexpected argument " + Quoted(arg)};
            // In "--verify a b" the first file is taken as the option's value further down, and b
            // arrives here, let in because verifyFiles is no longer empty. The same holds for b in
            // "--verify a --splits b".
            if (Status added = AddVerifyFile(options, "--verify", arg); !added) return Failure{added.error()};
            continue;
        }
        // Only the first equals sign parts name and value, so a value may contain more of them:
        // --record=a=b names the file a=b. Without a sign this is npos, and the name is the whole
        // argument.
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const KnownOption* known = FindOption(name);
        if (!known) return Failure{"unknown option " + Quoted(name)};
        // insert reports false when the name was in the set already.
        if (known->once && !given.insert(known->name).second) return Failure{name + " is given more than once"};
        std::string value;
        if (known->argument.empty()) {
            // The test is for the sign and not for the value after it, so --headless= is refused
            // as well.
            if (equals != std::string::npos) return Failure{name + " takes no value"};
        } else if (equals != std::string::npos) {
            // This may be empty, as in --scale=. Whether that will do is left to the option's
            // apply.
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
            // A following option is taken as a forgotten value, not as a file named
            // "--headless"; such a name can still be given as --record=--headless.
            value = args[++i];
        } else if (known->argument.ends_with("...")) {
            // Nothing is applied yet. The files are expected as bare arguments later on, which
            // filesLater lets through at the top of the loop, and the check after the loop catches
            // a --verify that never got one.
            filesLater = known;  // as in --verify --splits DIR
            continue;
        } else {
            // Reads, for instance, "--scale needs a value: --scale N".
            return Failure{name + " needs a value: " + OptionWithArgument(*known)};
        }
        // The function gets the name from the table rather than the argument as typed, so its
        // messages use the long form. For a switch the value is empty.
        if (Status applied = known->apply(options, known->name, value); !applied) return Failure{applied.error()};
    }
    // filesLater stays set even when files did follow, so the list has to be looked at too:
    // "--verify --splits DIR" passes, "--verify --splits" does not.
    if (filesLater && options.verifyFiles.empty()) {
        return Failure{std::string(filesLater->name) + " needs a value: " + OptionWithArgument(*filesLater)};
    }
    // This goes before the checks on --gif and --at, so that "--verify FILE --gif OUT" is told
    // that --verify stands alone, and not to add --headless.
    if (Status alone = CheckVerifyAlone(options); !alone) return Failure{alone.error()};
    if (!options.gifPath.empty() && !options.headless) {
        return Failure{"--gif plays the run without a window: add --headless"};
    }
    // At this point a GIF path implies --headless, so --gif-keys needs no check of its own for
    // that.
    if (options.gifKeys && options.gifPath.empty()) {
        return Failure{"--gif-keys shows the keys in a GIF: add --gif FILE"};
    }
    if (options.at && !options.headless) return Failure{"--at plays the run without a window: add --headless"};
    // --help and --version are plain fields of the result; printing and leaving are up to the
    // caller. They do not lift the checks above: a faulty option beside --help is still a Failure.
    return options;
}

std::string UsageText() {
    // ZOKLAD_VERSION stands between two string literals and is joined to them at compile time, so
    // it must be a string literal itself.
    std::string text =
        "Usage: zoklad [OPTION]...\n"
        "Zok Lad " ZOKLAD_VERSION
        ". With no options the game runs full-screen, or as the last\n"
        "run left it.\n\n";
    // The entries appear in the table's order, so moving one in the table moves it in --help.
    for (const KnownOption& known : kKnownOptions) {
        // PlainText must see the whole text before Words cuts it: in the help of --palette the
        // span "palette =" holds a space, and each half alone would have a mark left open and keep
        // it.
        std::vector<std::string> help = Words(PlainText(known.help));
        // One piece, like the gamepad's note in KeysHelp, so that "(also -h)" is not broken over
        // two lines.
        if (!known.shortName.empty()) help.push_back("(also " + std::string(known.shortName) + ")");
        text += HelpEntry(OptionWithArgument(known), help);
    }
    text +=
        "A value may also follow an equals sign, as in --scale=2. --keys and --keys-file\n"
        "may repeat; their keys are typed in command-line order. A key file may be a\n"
        "picture the game saved: the run it carries is played. --verify takes any\n"
        "number of files and folders and exits with 0 when every run holds, 1 when one\n"
        "does not.\n"
        "A run takes ";
    // The number comes from the constant, but the "2 bytes each, 64 MiB" after it is written out,
    // and the manual text of --keys-file spells out the number as well: 33554432 keys of 2 bytes
    // are 67108864 bytes, or 64 MiB. A new limit means changing those texts too.
    text += std::to_string(kMostKeysTypedAhead);
    text +=
        " keys at most (2 bytes each, 64 MiB); a key script may be\n"
        "of any length.\n\n"
        "Key scripts: keys separated by white space; a line starting with # is a comment.\n"
        "  Esc Enter Space Tab Backspace Up Down Left Right PgUp PgDn Home End Ins Del\n"
        "  F1-F12 in any case; a single character types itself (P and p differ);\n"
        "  chr:N types character code N (1-255), ext:N extended key N (0-255).\n\n"
        "Your own keys: a line such as \"Right = D\" under [keys] in the settings file,\n"
        "  $XDG_CONFIG_HOME/zoklad/settings.ini, makes the D key type Right, as the arrow\n"
        "  still does. The game key is named as in key scripts, or by what it does,\n"
        "  in any case, spaces or none: ";
    text += GameKeyActionNames();
    text +=
        ".\n"
        "  The other key is named by its place on a US keyboard, whatever the layout:\n"
        "  A-Z 0-9 Space Enter Esc Tab Backspace Minus Equals LeftBracket RightBracket\n"
        "  Backslash Semicolon Apostrophe Grave Comma Period Slash NonUSBackslash F1-F12\n"
        "  Ins Del Home End PgUp PgDn Up Down Left Right Keypad0-Keypad9 KeypadPeriod\n"
        "  KeypadEnter KeypadPlus KeypadMinus KeypadMultiply KeypadDivide; a gamepad's\n"
        "  buttons are PadA PadB PadX PadY PadBack PadStart PadUp PadDown PadLeft\n"
        "  PadRight. A line that does not read is one warning, and left out. Keys given\n"
        "  in the menu (F1) are written there as the game closes.\n\n"
        "Controls:\n";
    // Three groups of keys follow, each in the order its own function gives. The intro to the
    // window's keys is added as it stands, while the one to the watching keys goes through
    // PlainText, so marks belong only in the latter.
    for (const KeyHelp& key : GameKeys()) text += KeysHelp(key);
    (text += kWindowKeysIntro) += '\n';
    for (const KeyHelp& key : WindowKeys()) text += KeysHelp(key);
    (text += PlainText(kWatchKeysIntro)) += '\n';
    for (const KeyHelp& key : WatchKeys()) text += KeysHelp(key);
    return text;
}

// A view of the table itself and not a copy, good until the program ends.
std::span<const KnownOption> KnownOptions() { return kKnownOptions; }

std::string_view OptionOf(OutputKind kind) {
    for (const KnownOption& known : kKnownOptions) {
        // The first entry of that kind wins, so a kind should stand on one option only, as Record,
        // Screenshot, State and Gif do in the table.
        if (known.output == kind) return known.name;
    }
    // No option writes this kind of output.
    return {};
}

// Lists the outputs asked for in a fixed order, whatever the order on the command line:
// screenshot, state, record, GIF. CheckVerifyAlone also uses it, to see whether there are any. A
// new kind of output needs a pair here besides its entry in the table, or it will be missed in
// both places.
std::vector<AskedOutput> OutputFiles(const Options& options) {
    std::vector<AskedOutput> outputs;
    // The pairs point at the paths in options, which spares copying four strings into the list.
    for (const auto& [kind, path] :
         {std::pair{OutputKind::Screenshot, &options.screenshotPath}, std::pair{OutputKind::State, &options.statePath},
          std::pair{OutputKind::Record, &options.recordPath}, std::pair{OutputKind::Gif, &options.gifPath}}) {
        // An empty path means that the option was not given, which holds because SetFile refuses
        // empty names.
        if (!path->empty()) outputs.push_back({{std::string(OptionOf(kind)), *path}, kind});
    }
    return outputs;
}
