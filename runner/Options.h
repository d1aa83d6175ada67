#pragma once
// The command line, read into a value. Reading it opens no file: the key files
// are read and the outputs checked by OpenRunFiles (runner/RunFiles.h), once
// the command line is known to be sound.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "files/NamedFile.h"
#include "messages/Result.h"
#include "screen/Keyboard.h"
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
    double speed = 1.0;
    bool headless = false;
    std::vector<KeySource> keys;  // every --keys and --keys-file, in command-line order
    std::string recordPath;
    std::string screenshotPath;
    std::string statePath;
    std::string gifPath;
    std::vector<std::string> verifyFiles;  // read when they are verified
    bool noKeep = false;
    bool help = false;
    bool version = false;
};

// `args` excludes the program name. A bad option, value or --keys script is a
// Failure with one clear message.
Result<Options> ParseOptions(const std::vector<std::string>& args);

// The outputs asked for, each with the option that named it.
std::vector<NamedFile> OutputFiles(const Options& options);

std::string UsageText();
