#pragma once
// The files a run reads and writes, opened once the command line is known to be
// sound: the key files read, and the outputs found and checked.
#include <string>
#include <vector>

#include "runner/Options.h"
#include "runner/Outputs.h"
#include "runner/Result.h"
#include "screen/Keyboard.h"

struct RunFiles {
    std::vector<Key> keys;            // every key typed ahead, in command-line order
    std::vector<OutputFile> outputs;  // in the order of OutputFiles(options)
};

// Reads every --keys-file as a stream ("-" is standard input), with at most
// kMostKeysTypedAhead keys in all, and checks that every output can be written
// at the end without destroying a key file, another output or the settings file
// at `settingsPath` (known by what they are, not by their names). One line says
// what is wrong.
Result<RunFiles> OpenRunFiles(const Options& options, const std::string& settingsPath);
