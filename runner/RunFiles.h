#pragma once
// The files a run reads and writes, opened once the command line is known to be
// sound: the key files read, and the outputs found and checked.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "files/Outputs.h"
#include "messages/Result.h"
#include "runner/Options.h"
#include "runs/RunFile.h"
#include "screen/Keyboard.h"

struct RunFiles {
    std::vector<Key> keys;  // every key typed ahead, in command-line order
    // The checks of the run whose keys come first, to hold the replay to; the
    // keys of that run, and its name in messages. None when a --keys script
    // comes first, or a key file without checks.
    RunChecks checks;
    std::size_t checkedKeys = 0;
    std::string checkedSource;
    std::vector<OutputFile> outputs;  // in the order of OutputFiles(options)
};

// Reads every --keys-file as a stream ("-" is standard input), with at most
// kMostKeysTypedAhead keys in all: a key script, a run (runs/RunFile.h), or a
// picture the game saved, whose run is played. Checks that every output can be written
// at the end without destroying a key file, another output or the settings file
// at `settingsPath` (known by what they are, not by their names). One line says
// what is wrong.
Result<RunFiles> OpenRunFiles(const Options& options, const std::string& settingsPath);

// A file of a folder held open (files/FolderFiles.h): the folder's descriptor
// and the file's name in it.
struct FileInFolder {
    int folder;
    std::string name;
};

// One run read as a key file is, for `option` (--verify): its keys and checks.
// `path` names it, and leads to it unless `in` gives where it is. A failure
// says what is wrong without naming the file, as "line 3: unknown key
// \"hello\"" or "cannot read it: permission denied", for the caller to name it.
Result<RunScript> ReadRunFile(const std::string& path, std::string_view option, const FileInFolder* in = nullptr);
