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
// only the keys it holds.
Status ReadKeyFile(const std::string& path, std::vector<Key>& keys, std::vector<Input>& inputs) {
    constexpr std::size_t kChunk = 65536;
    const bool standardInput = path == "-";
    const std::string shown = std::string(kKeysFile) + ": " + Quoted(path);
    const auto fail = [&](int error) {
        return Failure{std::string(kKeysFile) + ": cannot read " + Quoted(path) + ": " + Reason(error)};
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
    if (S_ISREG(info.st_mode)) inputs.push_back({{std::string(kKeysFile), path}, {info.st_dev, info.st_ino, {}}});
    KeyScriptStream stream(standardInput ? "standard input" : path);
    std::string chunk(kChunk, '\0');
    try {
        for (;;) {
            // Grown by hand, so that the list never takes much more room than
            // the bound: a chunk completes at most one key for every two bytes.
            const std::size_t room = kChunk / 2 + 1;
            if (keys.capacity() - keys.size() < room) {
                keys.reserve(std::min(std::max(keys.capacity() * 2, keys.size() + room), kMostKeysTypedAhead + room));
            }
            // A directory opens fine here; the read is what fails, with EISDIR.
            const ssize_t got = read(fd, chunk.data(), chunk.size());
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) return fail(errno);
            if (got == 0) break;
            stream.Read(std::string_view(chunk).substr(0, static_cast<std::size_t>(got)), keys);
            if (keys.size() > kMostKeysTypedAhead) return TooManyKeys(shown);
        }
        stream.Finish(keys);
    } catch (const KeyScriptError& error) {
        return Failure{error.what()};
    }
    if (keys.size() > kMostKeysTypedAhead) return TooManyKeys(shown);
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
            if (Status read = ReadKeyFile(source.file, files.keys, inputs); !read) return Failure{read.error()};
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
