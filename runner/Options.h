#pragma once
// The command line. The game itself reads none; these options are the runner's.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "runner/Outputs.h"
#include "runner/RunFile.h"
#include "screen/Keyboard.h"
#include "window/Scaling.h"

struct Options {
    bool windowed = false;
    bool fullScreen = false;  // neither: as the last run left it
    int scale = 0;            // 0: as the last run left it, or the largest of 1 and 2 that fits the desktop
    std::optional<Scaling> scaling;
    double speed = 1.0;
    bool headless = false;
    std::vector<Key> keys;              // from every --keys and --keys-file, in command-line order
    std::vector<std::string> keyFiles;  // every --keys-file, read before the run
    // The checks of the run whose keys come first, to hold the replay to; its key
    // count, and its name in messages.
    std::vector<RunCheck> checks;
    std::size_t checkedKeys = 0;
    std::string checkedSource;
    std::string recordPath;
    std::string screenshotPath;
    std::string statePath;
    std::string gifPath;
    std::vector<std::string> verifyFiles;  // read when they are verified
    bool noKeep = false;
    bool help = false;
    bool version = false;
};

struct OptionsError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// `args` excludes the program name. Reads the --keys-file files and checks that
// every output can be written at the end without destroying an input or another
// output; any bad input throws OptionsError with one clear message.
Options ParseOptions(const std::vector<std::string>& args);

// A key file's bytes, read through a descriptor so that a pipe or a device is
// bounded as a file is: kMaxScriptBytes at most. Throws OptionsError naming
// `option` and the file.
std::string ReadKeyFile(std::string_view option, const std::string& path);

// The outputs asked for, each with the option that named it.
std::vector<NamedFile> OutputFiles(const Options& options);

std::string UsageText();
