/*
 * Turns the command-line arguments into an Options value, or throws OptionsError at the first
 * thing wrong. A table pairs each option's name, argument and help text with a function that
 * checks the value and stores it. The parser and the usage text both walk that table, so an entry
 * added there reaches both. Values are dealt with as they are met: key files are read and output
 * paths tested during parsing, so a bad one is refused before ParseOptions returns.
 */
#include "platform/Options.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "platform/KeyScript.h"

namespace {

// Control bytes would garble the terminal the message is printed on, or break
// its one line.
std::string Quoted(std::string_view text) {
    constexpr char kHex[] = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        // Unsigned, because where char is signed a UTF-8 byte such as 0xc3 would count as below 32
        // and be escaped.
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 32 || byte == 127) {
            out += "\\x";
            // High four bits first: byte 27 gives 27 >> 4 = 1 and 27 & 15 = 11, so it prints as
            // \x1b.
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

// strerror's wording, lower-cased to read as the tail of our own sentence.
std::string Reason(int error) {
    std::string reason = std::strerror(error);
    // Only a leading ASCII capital changes: "Is a directory" becomes "is a directory".
    if (!reason.empty() && reason[0] >= 'A' && reason[0] <= 'Z') reason[0] = static_cast<char>(reason[0] - 'A' + 'a');
    return reason;
}

OptionsError CannotWrite(std::string_view option, const std::string& path, const std::string& reason) {
    return OptionsError(std::string(option) + ": cannot write " + Quoted(path) + ": " + reason);
}

// Only asks, never opens: a command line that is refused must not leave an empty
// or clobbered file behind, and the run itself writes the file only at its end.
void CheckWritable(std::string_view option, const std::string& path) {
    if (path.empty()) throw OptionsError(std::string(option) + " needs a file name");
    struct stat info {};
    // stat follows links, so a link to an existing file is judged by that file.
    if (stat(path.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) throw CannotWrite(option, path, "it is a directory");
        if (access(path.c_str(), W_OK) != 0) throw CannotWrite(option, path, Reason(errno));
        return;
    }
    // ENOENT is the one failure let through, since the file may simply not have been created yet.
    // Others, such as ENOTDIR for a path that runs through a plain file, are reported here.
    if (errno != ENOENT) throw CannotWrite(option, path, Reason(errno));
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // A bare name such as out.png has an empty parent, which stands for the current directory.
    const std::string directory = parent.empty() ? "." : parent.string();
    // The first stat gives ENOENT for a missing directory as well as for a missing file; this one
    // tells the two apart.
    if (stat(directory.c_str(), &info) != 0) {
        const std::string reason = errno == ENOENT ? "does not exist" : Reason(errno);
        throw CannotWrite(option, path, "directory " + Quoted(directory) + " " + reason);
    }
    // No search permission on the directory already failed the first stat.
    if (access(directory.c_str(), W_OK) != 0) {
        throw CannotWrite(option, path, "directory " + Quoted(directory) + ": " + Reason(errno));
    }
}

// Returns the raw bytes of the whole file; making sense of them is left to AddKeys.
std::string ReadKeyFile(std::string_view option, const std::string& path) {
    if (path.empty()) throw OptionsError(std::string(option) + " needs a file name");
    // Takes the errno value as an argument, so it is read before the message's strings are built,
    // which could change it.
    const auto fail = [&](int error) {
        return OptionsError(std::string(option) + ": cannot read " + Quoted(path) + ": " + Reason(error));
    };
    // Closes the file on each way out, the throws included; unique_ptr does not call fclose when
    // fopen gave null.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
    if (!file) throw fail(errno);
    std::string contents;
    char chunk[4096];
    std::size_t got = 0;
    // A directory opens fine here; the read is what fails, with EISDIR.
    while ((got = std::fread(chunk, 1, sizeof chunk, file.get())) > 0) contents.append(chunk, got);
    // fread returns 0 both at the end of the file and on an error, so the loop's end alone does
    // not show that all of it was read.
    if (std::ferror(file.get())) throw fail(errno);
    return contents;
}

int ParseScale(std::string_view option, const std::string& value) {
    constexpr int kLargest = 16;
    int scale = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, scale);
    // from_chars stops at the first character it can't use, so "2x" parses as 2 and is caught by
    // stop != end. Empty text and numbers too big for an int come back as errors, while "-1" and
    // "17" parse and fail the range.
    if (error != std::errc() || stop != end || scale < 1 || scale > kLargest) {
        throw OptionsError(std::string(option) + " needs a whole number from 1 to " + std::to_string(kLargest) +
                           ", not " + Quoted(value));
    }
    return scale;
}

double ParseSpeed(std::string_view option, const std::string& value) {
    double speed = 0;
    const char* end = value.data() + value.size();
    const auto [stop, error] = std::from_chars(value.data(), end, speed);
    // from_chars accepts "inf" and "nan", and a NaN would slip past speed <= 0, hence isfinite.
    // "0,5" stops at the comma and is refused too.
    if (error != std::errc() || stop != end || !std::isfinite(speed) || speed <= 0) {
        throw OptionsError(std::string(option) + " needs a number greater than 0 (such as 2 or 0.5), not " +
                           Quoted(value));
    }
    return speed;
}

// Appends, so repeated options keep their order. The script is parsed in full before anything is
// added, and its error is rethrown as OptionsError, the one type callers of ParseOptions are
// promised for bad input.
void AddKeys(Options& options, const std::string& script, const std::string& source) {
    try {
        const std::vector<KeyText> keys = ParseKeyScript(script, source);
        options.keys.insert(options.keys.end(), keys.begin(), keys.end());
    } catch (const KeyScriptError& error) {
        throw OptionsError(error.what());
    }
}

// One row of the table. The row's argument text also decides parsing: when it is empty, a value is
// refused; otherwise one is required.
struct KnownOption {
    std::string_view name;
    std::string_view argument;  // empty for a plain switch
    std::string_view help;
    // Given twice, all but one value would be silently lost.
    bool once;
    // A plain function pointer, so the table's lambdas can't capture. The option's name is passed
    // in for use in error messages.
    void (*apply)(Options& options, std::string_view name, const std::string& value);
};

// Rows appear in the help in this order. The options marked once hold a single value; the switches
// may repeat harmlessly, and the key options add up.
constexpr KnownOption kKnownOptions[] = {
    {"--windowed", "", "play in a window instead of full-screen", false,
     [](Options& o, std::string_view, const std::string&) { o.windowed = true; }},
    {"--scale", "N", "window N times 640 x 480, 1-16 (default: 2 if it fits)", true,
     [](Options& o, std::string_view name, const std::string& v) { o.scale = ParseScale(name, v); }},
    {"--speed", "F", "run F times as fast, such as 2 or 0.5", true,
     [](Options& o, std::string_view name, const std::string& v) { o.speed = ParseSpeed(name, v); }},
    {"--keys", "SCRIPT", "type the keys of SCRIPT before any from the keyboard", false,
     [](Options& o, std::string_view name, const std::string& v) { AddKeys(o, v, std::string(name)); }},
    {"--keys-file", "FILE", "type the keys of the key script in FILE", false,
     [](Options& o, std::string_view name, const std::string& v) { AddKeys(o, ReadKeyFile(name, v), v); }},
    {"--headless", "", "run without a window, until the typed-ahead keys run out", false,
     [](Options& o, std::string_view, const std::string&) { o.headless = true; }},
    {"--record", "FILE", "write every key the game read to FILE as a key script", true,
     [](Options& o, std::string_view name, const std::string& v) {
         // Checked before it is stored, so a path that can't be written is refused now and not
         // after a whole game has been played.
         CheckWritable(name, v);
         o.recordPath = v;
     }},
    {"--screenshot", "FILE", "save the screen as a PNG image in FILE when the run ends", true,
     [](Options& o, std::string_view name, const std::string& v) {
         CheckWritable(name, v);
         o.screenshotPath = v;
     }},
    {"--state", "FILE", "write the game's state to FILE as JSON when the run ends", true,
     [](Options& o, std::string_view name, const std::string& v) {
         CheckWritable(name, v);
         o.statePath = v;
     }},
    {"--help", "", "show this help and exit", false,
     [](Options& o, std::string_view, const std::string&) { o.help = true; }},
    {"--version", "", "show the version and exit", false,
     [](Options& o, std::string_view, const std::string&) { o.version = true; }},
};

// Names must match exactly; shortened ones are not recognised. The pointer leads into the constant
// table and stays valid.
const KnownOption* FindOption(std::string_view name) {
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

// Goes through all the arguments even after --help or --version, so a mistake later on the line is
// still reported.
Options ParseOptions(const std::vector<std::string>& args) {
    Options options;
    // Holds views of the table's own names, not of the local name below, which is gone after each
    // turn of the loop.
    std::set<std::string_view> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (!arg.starts_with("-")) throw OptionsError("unexpected argument " + Quoted(arg));
        const std::size_t equals = arg.find('=');
        // Only the first equals sign splits: --keys=a=b gives the value "a=b". Without one, find
        // returns npos and substr takes the whole argument.
        const std::string name = arg.substr(0, equals);
        const KnownOption* known = FindOption(name);
        if (!known) throw OptionsError("unknown option " + Quoted(name));
        // The insert runs only for options marked once, as && skips it for the rest; it reports
        // false when the name was already there.
        if (known->once && !given.insert(known->name).second) throw OptionsError(name + " is given more than once");
        if (known->argument.empty()) {
            // Tests for the sign and not for a value, so --headless= is refused as well.
            if (equals != std::string::npos) throw OptionsError(name + " takes no value");
            known->apply(options, known->name, {});
            continue;
        }
        std::string value;
        // An equals sign always supplies the value, even an empty one: --record= reaches
        // CheckWritable, which asks for a file name.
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
    return options;
}

std::string UsageText() {
    constexpr std::size_t kHelpColumn = 21;
    std::string text =
        "Usage: zoklad [OPTION]...\n"
        "Zok Lad " ZOKLAD_VERSION ". With no options the game runs full-screen.\n\n";
    for (const KnownOption& known : kKnownOptions) {
        std::string line = "  " + OptionWithArgument(known);
        // Pads to column 21: "  --scale N" has 11 characters and gets 10 spaces. A row too long
        // for the column would still get one space before its help.
        line.resize(std::max(kHelpColumn, line.size() + 1), ' ');
        text += line + std::string(known.help) + "\n";
    }
    text +=
        "A value may also follow an equals sign, as in --scale=2. --keys and --keys-file\n"
        "may repeat; their keys are typed in command-line order.\n\n"
        "Key scripts: keys separated by white space; a line starting with # is a comment.\n"
        "  Esc Enter Space Tab Backspace Up Down Left Right PgUp PgDn Home End Ins Del\n"
        "  F1-F12 in any case; a single character types itself (P and p differ);\n"
        "  chr:N types character code N (1-255), ext:N extended key N (0-255).\n";
    return text;
}
