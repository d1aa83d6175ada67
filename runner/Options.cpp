#include "runner/Options.h"

#include <algorithm>
#include <charconv>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "messages/Messages.h"
#include "runs/KeyScript.h"
#include "runs/Speed.h"

namespace {

Result<int> ParseScale(std::string_view option, const std::string& value) {
    constexpr int kLargest = 16;
    int scale = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, scale);
    if (error != std::errc() || stop != end || scale < 1 || scale > kLargest) {
        return Failure{std::string(option) + " needs a whole number from 1 to " + std::to_string(kLargest) + ", not " +
                       Quoted(value)};
    }
    return scale;
}

Result<double> SpeedOption(std::string_view option, const std::string& value) {
    Result<double> speed = ParseSpeed(value);
    if (!speed) return Failure{std::string(option) + " " + speed.error()};
    return speed;
}

Result<Scaling> ParseScaling(std::string_view option, const std::string& value) {
    if (auto scaling = ScalingNamed(value)) return *scaling;
    return Failure{std::string(option) + " needs sharp, integer or nearest, not " + Quoted(value)};
}

// Sets `field` from a parsed value, or passes the parser's failure on.
template <class T, class Field>
Status Take(Result<T> parsed, Field& field) {
    if (!parsed) return Failure{parsed.error()};
    field = std::move(*parsed);
    return Ok();
}

Status AddKeys(Options& options, std::string_view option, const std::string& script) {
    Result<std::vector<Key>> keys = ParseKeyScript(script, option);
    if (!keys) return Failure{keys.error()};
    options.keys.push_back({std::move(*keys), {}});
    return Ok();
}

Status SetFile(std::string_view option, const std::string& path, std::string& field) {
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
    if (options.verifyFiles.empty()) return Ok();
    const bool others = options.windowed || options.fullScreen || options.scale != 0 || options.scaling ||
                        options.speed != 1.0 || !options.keys.empty() || !OutputFiles(options).empty() ||
                        options.noKeep;
    if (others) return Failure{"--verify replays its files as they are: it takes no other options but --headless"};
    return Ok();
}

struct KnownOption {
    std::string_view name;
    std::string_view argument;  // empty for a plain switch
    std::string_view help;
    // Given twice, all but one value would be silently lost.
    bool once;
    Status (*apply)(Options& options, std::string_view name, const std::string& value);
};

constexpr KnownOption kKnownOptions[] = {
    {"--windowed", "", "play in a window (default: as the last run ended)", false,
     [](Options& o, std::string_view, const std::string&) -> Status {
         if (o.fullScreen) return Failure{"--windowed and --fullscreen contradict each other"};
         o.windowed = true;
         return Ok();
     }},
    {"--fullscreen", "", "play full-screen, the default the first time", false,
     [](Options& o, std::string_view, const std::string&) -> Status {
         if (o.windowed) return Failure{"--windowed and --fullscreen contradict each other"};
         o.fullScreen = true;
         return Ok();
     }},
    {"--scale", "N", "window N times 640 x 480, 1-16 (default: as large as fits)", true,
     [](Options& o, std::string_view name, const std::string& v) { return Take(ParseScale(name, v), o.scale); }},
    {"--scaling", "MODE", "how the picture fills it: sharp (default), integer, nearest", true,
     [](Options& o, std::string_view name, const std::string& v) { return Take(ParseScaling(name, v), o.scaling); }},
    {"--speed", "F", "run F times as fast, 0.01-100 (such as 2 or 0.5)", true,
     [](Options& o, std::string_view name, const std::string& v) { return Take(SpeedOption(name, v), o.speed); }},
    {"--keys", "SCRIPT", "type the keys of SCRIPT before any from the keyboard", false,
     [](Options& o, std::string_view name, const std::string& v) { return AddKeys(o, name, v); }},
    {"--keys-file", "FILE", "type the keys of the key script in FILE (-: standard input)", false,
     [](Options& o, std::string_view name, const std::string& v) -> Status {
         std::string file;
         if (Status named = SetFile(name, v, file); !named) return named;
         o.keys.push_back({{}, std::move(file)});
         return Ok();
     }},
    {"--headless", "", "run without a window, until the typed-ahead keys run out", false,
     [](Options& o, std::string_view, const std::string&) {
         o.headless = true;
         return Ok();
     }},
    {"--record", "FILE", "write the run to FILE: every key the game read, and checks", true,
     [](Options& o, std::string_view name, const std::string& v) { return SetFile(name, v, o.recordPath); }},
    {"--screenshot", "FILE", "save the screen as a PNG image in FILE when the run ends", true,
     [](Options& o, std::string_view name, const std::string& v) { return SetFile(name, v, o.screenshotPath); }},
    {"--state", "FILE", "write the game's state to FILE as JSON when the run ends", true,
     [](Options& o, std::string_view name, const std::string& v) { return SetFile(name, v, o.statePath); }},
    {"--gif", "FILE", "write the run as an animated GIF to FILE (with --headless)", true,
     [](Options& o, std::string_view name, const std::string& v) { return SetFile(name, v, o.gifPath); }},
    {"--verify", "FILE...", "replay each run or picture and say whether it still holds", false,
     [](Options& o, std::string_view name, const std::string& v) { return AddVerifyFile(o, name, v); }},
    {"--no-keep", "", "keep no record of this game in the runs folder", false,
     [](Options& o, std::string_view, const std::string&) {
         o.noKeep = true;
         return Ok();
     }},
    {"--help", "", "show this help and exit (also -h)", false,
     [](Options& o, std::string_view, const std::string&) {
         o.help = true;
         return Ok();
     }},
    {"--version", "", "show the version and exit", false,
     [](Options& o, std::string_view, const std::string&) {
         o.version = true;
         return Ok();
     }},
};

// Short spellings of a few long options.
constexpr std::pair<std::string_view, std::string_view> kShortNames[] = {{"-h", "--help"}};

const KnownOption* FindOption(std::string_view name) {
    for (const auto& [shortName, longName] : kShortNames) {
        if (name == shortName) name = longName;
    }
    for (const KnownOption& known : kKnownOptions) {
        if (known.name == name) return &known;
    }
    return nullptr;
}

std::string OptionWithArgument(const KnownOption& known) {
    std::string text(known.name);
    if (!known.argument.empty()) (text += ' ') += known.argument;
    return text;
}

}  // namespace

Result<Options> ParseOptions(const std::vector<std::string>& args) {
    Options options;
    std::set<std::string_view> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.starts_with("-")) {
            // --verify's files may follow it one after another.
            if (options.verifyFiles.empty()) return Failure{"unexpected argument " + Quoted(arg)};
            if (Status added = AddVerifyFile(options, "--verify", arg); !added) return Failure{added.error()};
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const KnownOption* known = FindOption(name);
        if (!known) return Failure{"unknown option " + Quoted(name)};
        if (known->once && !given.insert(known->name).second) return Failure{name + " is given more than once"};
        std::string value;
        if (known->argument.empty()) {
            if (equals != std::string::npos) return Failure{name + " takes no value"};
        } else if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
            // A following option is taken as a forgotten value, not as a file named
            // "--headless"; such a name can still be given as --record=--headless.
            value = args[++i];
        } else {
            return Failure{name + " needs a value: " + OptionWithArgument(*known)};
        }
        if (Status applied = known->apply(options, known->name, value); !applied) return Failure{applied.error()};
    }
    if (Status alone = CheckVerifyAlone(options); !alone) return Failure{alone.error()};
    if (!options.gifPath.empty() && !options.headless) {
        return Failure{"--gif plays the run without a window: add --headless"};
    }
    return options;
}

std::string UsageText() {
    constexpr std::size_t kHelpColumn = 21;
    std::string text =
        "Usage: zoklad [OPTION]...\n"
        "Zok Lad " ZOKLAD_VERSION
        ". With no options the game runs full-screen, or as the last\n"
        "run left it.\n\n";
    for (const KnownOption& known : kKnownOptions) {
        std::string line = "  " + OptionWithArgument(known);
        line.resize(std::max(kHelpColumn, line.size() + 1), ' ');
        text += line + std::string(known.help) + "\n";
    }
    text +=
        "A value may also follow an equals sign, as in --scale=2. --keys and --keys-file\n"
        "may repeat; their keys are typed in command-line order. A key file may be a\n"
        "picture the game saved: the run it carries is played. --verify takes any\n"
        "number of files and exits with 0 when every one holds, 1 when one does not.\n"
        "A run takes ";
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
        "  still does. The game key is named as in key scripts, the other key by its\n"
        "  place on a US keyboard, whatever the layout: A-Z 0-9 Space Enter Esc Tab\n"
        "  Backspace Minus Equals LeftBracket RightBracket Backslash Semicolon Apostrophe\n"
        "  Grave Comma Period Slash NonUSBackslash F1-F12 Ins Del Home End PgUp PgDn Up\n"
        "  Down Left Right Keypad0-Keypad9 KeypadPeriod KeypadEnter KeypadPlus\n"
        "  KeypadMinus KeypadMultiply KeypadDivide. A line that does not read is one\n"
        "  warning, and left out.\n\n"
        "Controls: any key leaves the title page and the other text screens, Esc too.\n"
        "  In play: Left/Right walk, Up jumps, Down changes stance, Space blasts, Esc\n"
        "  quits. A gamepad's d-pad and left stick are the arrows, A is Space, B Up,\n"
        "  X and Y Down, Start Enter, Back Esc. Alt+Enter toggles full screen; Print\n"
        "  Screen or Ctrl+S saves a screenshot.\n"
        "  Ctrl+Z takes back the last key the game read (held, on back) and Ctrl+Y\n"
        "  plays it again; --record then writes only the keys that still stand, and\n"
        "  how many were taken back. Pause or Ctrl+P pauses and goes on, Ctrl+. steps\n"
        "  to the next pause; Ctrl+- and Ctrl+= halve and double the speed. The game\n"
        "  never sees these keys, nor Alt+Enter, Print Screen and Ctrl+S.\n";
    return text;
}

std::vector<NamedFile> OutputFiles(const Options& options) {
    std::vector<NamedFile> outputs;
    for (const auto& [option, path] :
         {std::pair{"--screenshot", &options.screenshotPath}, std::pair{"--state", &options.statePath},
          std::pair{"--record", &options.recordPath}, std::pair{"--gif", &options.gifPath}}) {
        if (!path->empty()) outputs.push_back({option, *path});
    }
    return outputs;
}
