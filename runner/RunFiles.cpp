#include "runner/RunFiles.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "files/FileStream.h"
#include "formats/ZlibStreams.h"
#include "messages/Messages.h"
#include "runs/KeyScript.h"
#include "runs/PngRun.h"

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

// How messages name the file at `path`.
std::string SourceName(const std::string& path) { return path == "-" ? "standard input" : path; }

// Reads the script piece by piece, so that its size in bytes does not matter,
// only the keys it holds; a picture, which is read whole, gives its run as it
// unpacks. Its checks go to `checks` when given, for a file whose keys come
// first. `in`, when given, holds the file in its folder.
Status ReadKeyFile(const std::string& path, std::string_view option, std::vector<Key>& keys, RunChecks* checks,
                   std::vector<Input>& inputs, const FileInFolder* in = nullptr) {
    const NamedFile file{std::string(option), path};
    const std::string source = SourceName(path);
    const std::string shown = file.option + ": " + Quoted(path);
    RunReader run;
    KeyScriptStream stream(source, run.Comments());
    const auto script = [&](std::string_view piece) -> Status {
        // Grown by hand, so that the list never takes much more room than the
        // bound: a piece completes at most one key for every two bytes.
        const std::size_t room = piece.size() / 2 + 1;
        if (keys.capacity() - keys.size() < room) {
            keys.reserve(std::min(std::max(keys.capacity() * 2, keys.size() + room), kMostKeysTypedAhead + room));
        }
        if (Status read = stream.Read(piece, keys); !read) return read;
        if (keys.size() > kMostKeysTypedAhead) return TooManyKeys(shown);
        return Ok();
    };
    // The file's first bytes until they tell a picture from a script; all of a
    // picture, which is read whole.
    std::string head;
    bool known = false, picture = false;
    const auto take = [&](std::string_view piece) -> Status {
        if (known && !picture) return script(piece);
        head += piece;
        if (head.size() > kMostPictureBytes) return Failure{Echo(source) + ": is larger than any picture of a run"};
        if (known || head.size() < kPngSignature.size()) return Ok();
        known = true;
        picture = IsPng(head);
        if (picture) return Ok();
        Status read = script(head);
        head.clear();
        return read;
    };
    const Result<std::optional<FileIdentity>> identity =
        in ? ReadFolderFileStream(in->folder, in->name, file, take) : ReadFileStream(file, take);
    if (!identity) return Failure{identity.error()};
    // Devices and pipes are never replaced, so only a regular file needs telling
    // apart from the outputs.
    if (*identity) inputs.push_back({file, **identity});
    if (Status read = picture ? RunInPng(head, source, ZlibInflate, script) : script(head); !read) return read;
    if (Status read = stream.Finish(keys); !read) return read;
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
    if (options.at) {
        if (*options.at > files.keys.size()) {
            return Failure{"--at " + std::to_string(*options.at) +
                           " is more than the keys typed ahead: " + Counted(files.keys.size())};
        }
        // The checks after the moment are never reached: the game stops there.
        files.keys.erase(files.keys.begin() + static_cast<std::ptrdiff_t>(*options.at), files.keys.end());
        files.checkedKeys = std::min(files.checkedKeys, *options.at);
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

Result<RunScript> ReadRunFile(const std::string& path, std::string_view option, const FileInFolder* in) {
    RunScript run;
    std::vector<Input> inputs;
    if (Status read = ReadKeyFile(path, option, run.keys, &run.checks, inputs, in); !read) {
        // Each of the readers' ways of naming the file, taken off.
        const std::string& said = read.error();
        const std::string named = std::string(option) + ": " + Quoted(path) + " ";
        const std::string cannot = std::string(option) + ": cannot read " + Quoted(path) + ": ";
        const std::string source = Echo(SourceName(path)) + ": ";
        if (said.starts_with(cannot)) return Failure{"cannot read it: " + said.substr(cannot.size())};
        if (said.starts_with(named)) return Failure{said.substr(named.size())};
        if (said.starts_with(source)) return Failure{said.substr(source.size())};
        return Failure{said};
    }
    return run;
}
