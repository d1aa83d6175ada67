#include "runner/Options.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "runner/KeyScript.h"
#include "runner/Messages.h"
#include "runner/PngRun.h"

namespace {

int ParseScale(std::string_view option, const std::string& value) {
    constexpr int kLargest = 16;
    int scale = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, scale);
    if (error != std::errc() || stop != end || scale < 1 || scale > kLargest) {
        throw OptionsError(std::string(option) + " needs a whole number from 1 to " + std::to_string(kLargest) +
                           ", not " + Quoted(value));
    }
    return scale;
}

double ParseSpeed(std::string_view option, const std::string& value) {
    // Slower or faster than this is no longer a game; and the pauses' arithmetic
    // stays far from overflow.
    constexpr double kSlowest = 0.01;
    constexpr double kFastest = 100;
    double speed = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, speed);
    if (error != std::errc() || stop != end || !(speed >= kSlowest && speed <= kFastest)) {
        throw OptionsError(std::string(option) + " needs a number from 0.01 to 100 (such as 2 or 0.5), not " +
                           Quoted(value));
    }
    return speed;
}

Scaling ParseScaling(std::string_view option, const std::string& value) {
    if (auto scaling = ScalingNamed(value)) return *scaling;
    throw OptionsError(std::string(option) + " needs sharp, integer or nearest, not " + Quoted(value));
}

void AddKeys(Options& options, const std::string& script, const std::string& source) {
    Result<RunScript> run = ReadRun(script, source);
    if (!run) throw OptionsError(run.error());
    // A run's checks hold only for a game that starts with its keys.
    if (options.keys.empty()) {
        options.checks = std::move(run->checks);
        options.checkedKeys = run->keys.size();
        options.checkedSource = source;
        options.keys = std::move(run->keys);
    } else {
        options.keys.insert(options.keys.end(), run->keys.begin(), run->keys.end());
    }
}

void AddKeyFile(Options& options, std::string_view option, const std::string& path) {
    AddKeys(options, ReadKeyFile(option, path), path);
    options.keyFiles.push_back(path);
}

void AddVerifyFile(Options& options, std::string_view option, const std::string& path) {
    if (path.empty()) throw OptionsError(std::string(option) + " needs a file name");
    options.verifyFiles.push_back(path);
}

// --verify replays its files, one by one, and nothing else.
void CheckVerifyAlone(const Options& options) {
    if (options.verifyFiles.empty()) return;
    const bool others = options.windowed || options.fullScreen || options.scale != 0 || options.scaling ||
                        options.speed != 1.0 || !options.keys.empty() || !options.keyFiles.empty() ||
                        !OutputFiles(options).empty() || options.noKeep;
    if (others) throw OptionsError("--verify replays its files as they are: it takes no other options but --headless");
}

std::string CheckedOutput(std::string_view option, const std::string& path) {
    try {
        CheckOutput({std::string(option), path});
    } catch (const OutputError& error) {
        throw OptionsError(error.what());
    }
    return path;
}

struct KnownOption {
    std::string_view name;
    std::string_view argument;  // empty for a plain switch
    std::string_view help;
    // Given twice, all but one value would be silently lost.
    bool once;
    void (*apply)(Options& options, std::string_view name, const std::string& value);
};

constexpr KnownOption kKnownOptions[] = {
    {"--windowed", "", "play in a window (default: as the last run ended)", false,
     [](Options& o, std::string_view, const std::string&) {
         if (o.fullScreen) throw OptionsError("--windowed and --fullscreen contradict each other");
         o.windowed = true;
     }},
    {"--fullscreen", "", "play full-screen, the default the first time", false,
     [](Options& o, std::string_view, const std::string&) {
         if (o.windowed) throw OptionsError("--windowed and --fullscreen contradict each other");
         o.fullScreen = true;
     }},
    {"--scale", "N", "window N times 640 x 480, 1-16 (default: 2 if it fits)", true,
     [](Options& o, std::string_view name, const std::string& v) { o.scale = ParseScale(name, v); }},
    {"--scaling", "MODE", "how the picture fills it: sharp (default), integer, nearest", true,
     [](Options& o, std::string_view name, const std::string& v) { o.scaling = ParseScaling(name, v); }},
    {"--speed", "F", "run F times as fast, 0.01-100 (such as 2 or 0.5)", true,
     [](Options& o, std::string_view name, const std::string& v) { o.speed = ParseSpeed(name, v); }},
    {"--keys", "SCRIPT", "type the keys of SCRIPT before any from the keyboard", false,
     [](Options& o, std::string_view name, const std::string& v) { AddKeys(o, v, std::string(name)); }},
    {"--keys-file", "FILE", "type the keys of the key script in FILE", false,
     [](Options& o, std::string_view name, const std::string& v) { AddKeyFile(o, name, v); }},
    {"--headless", "", "run without a window, until the typed-ahead keys run out", false,
     [](Options& o, std::string_view, const std::string&) { o.headless = true; }},
    {"--record", "FILE", "write the run to FILE: every key the game read, and checks", true,
     [](Options& o, std::string_view name, const std::string& v) { o.recordPath = CheckedOutput(name, v); }},
    {"--screenshot", "FILE", "save the screen as a PNG image in FILE when the run ends", true,
     [](Options& o, std::string_view name, const std::string& v) { o.screenshotPath = CheckedOutput(name, v); }},
    {"--state", "FILE", "write the game's state to FILE as JSON when the run ends", true,
     [](Options& o, std::string_view name, const std::string& v) { o.statePath = CheckedOutput(name, v); }},
    {"--gif", "FILE", "write the run as an animated GIF to FILE (with --headless)", true,
     [](Options& o, std::string_view name, const std::string& v) { o.gifPath = CheckedOutput(name, v); }},
    {"--verify", "FILE...", "replay each run or picture and say whether it still holds", false,
     [](Options& o, std::string_view name, const std::string& v) { AddVerifyFile(o, name, v); }},
    {"--no-keep", "", "keep no record of this game in the runs folder", false,
     [](Options& o, std::string_view, const std::string&) { o.noKeep = true; }},
    {"--help", "", "show this help and exit (also -h)", false,
     [](Options& o, std::string_view, const std::string&) { o.help = true; }},
    {"--version", "", "show the version and exit", false,
     [](Options& o, std::string_view, const std::string&) { o.version = true; }},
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

// Written at the end, an output that is also an input or another output would
// destroy it.
void CheckFilesDistinct(const Options& options) {
    std::vector<NamedFile> inputs;
    for (const std::string& path : options.keyFiles) inputs.push_back({"--keys-file", path});
    try {
        CheckDistinct(OutputFiles(options), inputs);
    } catch (const OutputError& error) {
        throw OptionsError(error.what());
    }
}

}  // namespace

std::string ReadKeyFile(std::string_view option, const std::string& path) {
    if (path.empty()) throw OptionsError(std::string(option) + " needs a file name");
    const auto fail = [&](int error) {
        return OptionsError(std::string(option) + ": cannot read " + Quoted(path) + ": " + Reason(error));
    };
    const auto tooLong = [&] {
        return OptionsError(std::string(option) + ": " + Quoted(path) + " is longer than " + kMaxScriptText +
                            ", the most a key script may be");
    };
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw fail(errno);
    const std::unique_ptr<const int, void (*)(const int*)> closer(&fd,
                                                                  [](const int* descriptor) { close(*descriptor); });
    struct stat info {};
    std::string contents;
    if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        if (static_cast<std::uintmax_t>(info.st_size) > kMaxScriptBytes) throw tooLong();
        contents.reserve(static_cast<std::size_t>(info.st_size));
    }
    char chunk[65536];
    // A directory opens fine here; the read is what fails, with EISDIR.
    for (;;) {
        const ssize_t got = read(fd, chunk, sizeof chunk);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) throw fail(errno);
        if (got == 0) return contents;
        if (contents.size() + static_cast<std::size_t>(got) > kMaxScriptBytes) throw tooLong();
        contents.append(chunk, static_cast<std::size_t>(got));
    }
}

Options ParseOptions(const std::vector<std::string>& args) {
    Options options;
    std::set<std::string_view> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.starts_with("-")) {
            // --verify's files may follow it one after another.
            if (options.verifyFiles.empty()) throw OptionsError("unexpected argument " + Quoted(arg));
            AddVerifyFile(options, "--verify", arg);
            continue;
        }
        const std::size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        const KnownOption* known = FindOption(name);
        if (!known) throw OptionsError("unknown option " + Quoted(name));
        if (known->once && !given.insert(known->name).second) throw OptionsError(name + " is given more than once");
        if (known->argument.empty()) {
            if (equals != std::string::npos) throw OptionsError(name + " takes no value");
            known->apply(options, known->name, {});
            continue;
        }
        std::string value;
        if (equals != std::string::npos) {
            value = arg.substr(equals + 1);
        } else if (i + 1 < args.size() && !args[i + 1].starts_with("--")) {
            // A following option is taken as a forgotten value, not as a file named
            // "--headless"; such a name can still be given as --record=--headless.
            value = args[++i];
        } else {
            throw OptionsError(name + " needs a value: " + OptionWithArgument(*known));
        }
        known->apply(options, known->name, value);
    }
    CheckVerifyAlone(options);
    if (!options.gifPath.empty() && !options.headless) {
        throw OptionsError("--gif plays the run without a window: add --headless");
    }
    CheckFilesDistinct(options);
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
        "number of files and exits with 0 when every one holds, 1 when one does not.\n\n"
        "Key scripts: keys separated by white space; a line starting with # is a comment.\n"
        "  Esc Enter Space Tab Backspace Up Down Left Right PgUp PgDn Home End Ins Del\n"
        "  F1-F12 in any case; a single character types itself (P and p differ);\n"
        "  chr:N types character code N (1-255), ext:N extended key N (0-255).\n\n"
        "Controls: any key leaves the title page and the other text screens, Esc too.\n"
        "  In play: Left/Right walk, Up jumps, Down changes stance, Space blasts, Esc\n"
        "  quits. A gamepad's d-pad and left stick are the arrows, A is Space, B Up,\n"
        "  X and Y Down, Start Enter, Back Esc. Alt+Enter toggles full screen; Print\n"
        "  Screen saves a screenshot.\n";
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
