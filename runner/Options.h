#pragma once
// The command line, read into a value. Reading it opens no file: the key files
// are read and the outputs checked by OpenRunFiles (runner/RunFiles.h), once
// the command line is known to be sound.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "files/NamedFile.h"
#include "messages/Result.h"
#include "screen/Keyboard.h"
#include "window/Palettes.h"
#include "window/Scaling.h"

// Keys typed ahead: those of a --keys script, read with the command line, or a
// --keys-file still to be read ("-" for standard input).
struct KeySource {
    std::vector<Key> keys;
    std::string file;  // empty for a --keys script
};

// The most keys a run takes typed ahead, from all its --keys and --keys-file
// together: 2 bytes each, 64 MiB. A recording never holds more, so any
// recording replays; a script may be of any length in bytes.
constexpr std::size_t kMostKeysTypedAhead = std::size_t{1} << 25;

struct Options {
    bool windowed = false;
    bool fullScreen = false;  // neither: as the last run left it
    int scale = 0;            // 0: as the last run left it, or the largest that fits the desktop
    std::optional<Scaling> scaling;
    const DisplayPalette* palette = nullptr;  // none: as the last run left it
    double speed = 1.0;
    bool headless = false;
    std::vector<KeySource> keys;  // every --keys and --keys-file, in command-line order
    std::string recordPath;
    std::string screenshotPath;
    std::string statePath;
    std::string gifPath;
    bool gifKeys = false;                  // the keys read shown under the GIF's picture
    std::optional<std::size_t> at;         // --at: only so many of the keys typed ahead are played
    std::vector<std::string> verifyFiles;  // read when they are verified
    bool splits = false;                   // --verify lists the splits
    bool noKeep = false;
    bool help = false;
    bool version = false;
};

// What an output holds; each is asked for by an option of its own.
enum class OutputKind { State, Screenshot, Record, Gif };

// One option, as it is read and as --help and the manual describe it: adding an
// option is adding one of these (runner/Options.cpp). The texts are in the
// markup of runner/HelpMarkup.h.
struct KnownOption {
    std::string_view name{};
    std::string_view shortName{};  // such as "-h"; empty for none
    std::string_view argument{};   // empty for a plain switch; "FILE..." for any number
    std::string_view help{};       // one line of --help, lower case and without a full stop
    // The manual's paragraph, in the lines of the manual's source; empty when it
    // is the help's line as a sentence.
    std::string_view manual{};
    std::optional<OutputKind> output{};  // the output it asks for, if it is one
    // Given twice, all but one value would be silently lost.
    bool once = false;
    Status (*apply)(Options& options, std::string_view name, const std::string& value) = nullptr;
};

std::span<const KnownOption> KnownOptions();

// The option that asks for an output, as messages about that output name it.
std::string_view OptionOf(OutputKind kind);

// `args` excludes the program name. A bad option, value or --keys script is a
// Failure with one clear message.
Result<Options> ParseOptions(const std::vector<std::string>& args);

// An output asked for: its file, named by the option that asked for it, and
// what goes in it.
struct AskedOutput : NamedFile {
    OutputKind kind;
};

// The outputs asked for, in the order they are checked and written.
std::vector<AskedOutput> OutputFiles(const Options& options);

// What --help prints: the options, key scripts, the player's own keys and the
// controls.
std::string UsageText();
