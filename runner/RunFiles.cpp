#include "runner/RunFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>
#include <string_view>
#include <utility>

#include "runner/KeyScript.h"
#include "runner/Messages.h"
#include "runner/PngRun.h"
#include "runner/UniqueFd.h"

namespace {

constexpr std::string_view kKeysFile = "--keys-file";

// A key file, and what it is: an output must not be the same file.
struct Input {
    NamedFile file;
    FileIdentity identity;
};

Failure TooManyKeys(const std::string& what) {
    return Failure{what + " brings the keys typed ahead to more than " + std::to_string(kMostKeysTypedAhead) +
                   ", the most a run takes"};
}

// Reads the script piece by piece, so that its size in bytes does not matter,
// only the keys it holds; a picture, which is read whole, gives its run. Its
// checks go to `checks` when given, for a file whose keys come first.
Status ReadKeyFile(const std::string& path, std::string_view option, std::vector<Key>& keys,
                   std::vector<RunCheck>* checks, std::vector<Input>& inputs) {
    constexpr std::size_t kChunk = 65536;
    const bool standardInput = path == "-";
    const std::string source = standardInput ? "standard input" : path;
    const std::string shown = std::string(option) + ": " + Quoted(path);
    const auto fail = [&](int error) {
        return Failure{std::string(option) + ": cannot read " + Quoted(path) + ": " + Reason(error)};
    };
    UniqueFd opened;
    if (!standardInput) {
        opened.reset(open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC));
        if (!opened) return fail(errno);
    }
    const int fd = standardInput ? STDIN_FILENO : opened.get();
    struct stat info {};
    if (fstat(fd, &info) != 0) return fail(errno);
    // Devices and pipes are never replaced, so only a regular file needs telling
    // apart from the outputs.
    if (S_ISREG(info.st_mode)) inputs.push_back({{std::string(option), path}, {info.st_dev, info.st_ino, {}}});
    RunReader run(source);
    KeyScriptStream stream(source, run.Comments());
    std::string chunk(kChunk, '\0');
    try {
        // The file's first bytes until they tell a picture from a script; all of
        // a picture, which is read whole.
        std::string head;
        bool known = false, picture = false;
        for (;;) {
            // Grown by hand, so that the list never takes much more room than
            // the bound: a chunk completes at most one key for every two bytes.
            const std::size_t room = kChunk / 2 + 1;
            if (!picture && keys.capacity() - keys.size() < room) {
                keys.reserve(std::min(std::max(keys.capacity() * 2, keys.size() + room), kMostKeysTypedAhead + room));
            }
            // A directory opens fine here; the read is what fails, with EISDIR.
            const ssize_t got = read(fd, chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return fail(errno);
            if (got == 0) break;
            const std::string_view piece = std::string_view(chunk).substr(0, static_cast<std::size_t>(got));
            if (known && !picture) {
                stream.Read(piece, keys);
            } else {
                head += piece;
                if (head.size() > kMostPictureBytes)
                    return Failure{Echo(source) + ": is larger than any picture of a run"};
                if (known || head.size() < kPngSignature.size()) continue;
                known = true;
                picture = IsPng(head);
                if (picture) continue;
                stream.Read(head, keys);
                head.clear();
            }
            if (keys.size() > kMostKeysTypedAhead) return TooManyKeys(shown);
        }
        if (picture) {
            const Result<std::string> text = RunInPng(head, source);
            if (!text) return Failure{text.error()};
            stream.Read(*text, keys);
        } else {
            stream.Read(head, keys);
        }
        stream.Finish(keys);
    } catch (const KeyScriptError& error) {
        return Failure{error.what()};
    }
    if (keys.size() > kMostKeysTypedAhead) return TooManyKeys(shown);
    if (checks) *checks = run.TakeChecks();
    return Ok();
}

Failure Clash(const NamedFile& output, const std::string& what) {
    return Failure{output.option + ": " + Quoted(output.path) + " is " + what};
}

}  // namespace

Result<RunFiles> OpenRunFiles(const Options& options, const std::string& settingsPath) {
    RunFiles files;
    std::vector<Input> inputs;
    for (const KeySource& source : options.keys) {
        if (!source.file.empty()) {
            // A run's checks hold only for a game that starts with its keys.
            const bool first = files.keys.empty();
            if (Status read = ReadKeyFile(source.file, kKeysFile, files.keys, first ? &files.checks : nullptr, inputs);
                !read) {
                return Failure{read.error()};
            }
            if (first && !files.checks.empty()) {
                files.checkedKeys = files.keys.size();
                files.checkedSource = source.file == "-" ? "standard input" : source.file;
            }
            continue;
        }
        files.keys.insert(files.keys.end(), source.keys.begin(), source.keys.end());
        if (files.keys.size() > kMostKeysTypedAhead) return TooManyKeys("--keys");
    }
    const std::optional<FileIdentity> settings = settingsPath.empty() ? std::nullopt : IdentityOfOutput(settingsPath);
    for (const NamedFile& file : OutputFiles(options)) {
        Result<OutputFile> output = OutputFile::Open(file);
        if (!output) return Failure{output.error()};
        // Written at the end, an output that is also an input or another output
        // would destroy it.
        if (const std::optional<FileIdentity> identity = output->Replaces()) {
            for (const Input& input : inputs) {
                if (input.identity == *identity) {
                    return Clash(file, "the file read by " + input.file.option + " " + Quoted(input.file.path));
                }
            }
            for (const OutputFile& other : files.outputs) {
                if (other.Replaces() == identity) {
                    return Clash(file, "the file written by " + other.file().option + " " + Quoted(other.file().path));
                }
            }
            if (identity == settings) {
                return Clash(file, "the game's settings file " + Quoted(settingsPath) +
                                       ", which keeps the window as it was; name another file");
            }
        }
        files.outputs.push_back(std::move(*output));
    }
    return files;
}

Result<RunScript> ReadRunFile(const std::string& path, std::string_view option) {
    RunScript run;
    std::vector<Input> inputs;
    if (Status read = ReadKeyFile(path, option, run.keys, &run.checks, inputs); !read) return Failure{read.error()};
    return run;
}
