// Command lines from any bytes, split into arguments at NUL bytes. Whatever the
// arguments, ParseOptions either refuses them with a one-line OptionsError or
// gives options within their bounds, and it never writes a file.
//
// It reads --keys-file files, so the fuzzer works in a folder of its own, holds
// its paths inside it (no absolute paths, no ".."), and checks after every input
// that the folder is as it was.
#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzChecks.h"
#include "runner/KeyScript.h"
#include "runner/Options.h"

namespace {

namespace fs = std::filesystem;

constexpr int kLargestScale = 16;

using Listing = std::map<std::string, std::uintmax_t>;  // relative path to size (0 for a folder)

fs::path& Folder() {
    static fs::path folder;
    return folder;
}

Listing& Before() {
    static Listing listing;
    return listing;
}

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) { Finding("fuzz_options", what, detail); }

Listing List() {
    Listing listing;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(".")) {
        listing[entry.path().string()] = entry.is_regular_file() ? entry.file_size() : 0;
    }
    return listing;
}

void Write(const fs::path& path, std::string_view contents) { std::ofstream(path, std::ios::binary) << contents; }

// Files for --keys-file to find, and names for the outputs to be checked against.
void MakeFolder() {
    char name[] = "/tmp/zoklad-fuzz-options-XXXXXX";
    if (!mkdtemp(name)) Fail("cannot make a scratch folder");
    Folder() = name;
    fs::current_path(Folder());
    Write("win.keys", "# a comment\nSpace Enter PgDn Right Right Space Down Up\n");
    Write("bad.keys", "Space Nope\n");
    Write("bad\x1b[31m.keys", "Space Nope\n");  // a file name may hold any byte
    Write("empty", "");
    fs::create_directory("sub");
    Write("sub/more.keys", "chr:1 ext:0 ext:255 # Esc\n");
    Before() = List();
}

void RemoveFolder() {
    std::error_code ignored;
    fs::current_path("/", ignored);
    fs::remove_all(Folder(), ignored);
}

std::vector<std::string> Arguments(std::string_view bytes) {
    std::vector<std::string> args;
    std::size_t start = 0;
    while (true) {
        const std::size_t end = bytes.find('\0', start);
        args.emplace_back(bytes.substr(start, end - start));
        if (end == std::string_view::npos) return args;
        start = end + 1;
    }
}

// A path that could leave the folder: absolute (an argument or a value after
// '=' starting with '/') or going up through "..".
bool LeavesFolder(const std::vector<std::string>& args) {
    for (const std::string& arg : args) {
        if (arg.starts_with('/') || arg.find("=/") != std::string::npos || arg.find("..") != std::string::npos) {
            return true;
        }
    }
    return false;
}

// Refused input is reported in one line, and the terminal it is printed on shows
// it as it is: no control bytes.
void CheckMessage(std::string_view message) {
    if (message.empty()) Fail("an empty message");
    if (!Printable(message)) Fail("control byte in the message", message);
}

void CheckOptions(const Options& options) {
    if (options.scale < 0 || options.scale > kLargestScale) Fail("scale out of bounds");
    if (!std::isfinite(options.speed) || options.speed <= 0) Fail("speed out of bounds");
    FormatKeyScript(options.keys);  // throws on a key that is no key
}

// libFuzzer reads its own flags after LLVMFuzzerInitialize, so their relative
// paths are made absolute here, before the fuzzer moves into its folder; crash
// files go where they would have gone, not into the folder.
void AnchorPaths(int& argc, char**& argv) {
    constexpr std::string_view kPathFlags[] = {
        "-artifact_prefix=", "-exact_artifact_path=", "-dict=", "-merge_control_file=", "-features_dir="};
    static std::vector<std::string> args;
    static std::vector<char*> pointers;
    const fs::path home = fs::current_path();
    bool artifactPrefix = false;
    for (int i = 0; i < argc; ++i) {
        std::string arg = argv[i];
        // home / path is path itself when path is absolute.
        if (i > 0 && !arg.starts_with('-')) arg = (home / arg).string();
        for (const std::string_view flag : kPathFlags) {
            if (arg.starts_with(flag)) arg = std::string(flag) + (home / arg.substr(flag.size())).string();
        }
        artifactPrefix = artifactPrefix || arg.starts_with(kPathFlags[0]);
        args.push_back(arg);
    }
    if (!artifactPrefix) args.push_back("-artifact_prefix=" + home.string() + "/");
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    argc = static_cast<int>(args.size());
    argv = pointers.data();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    AnchorPaths(*argc, *argv);
    MakeFolder();
    std::atexit(RemoveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = Arguments({reinterpret_cast<const char*>(data), size});
    if (LeavesFolder(args)) return -1;  // not worth keeping in the corpus
    try {
        CheckOptions(ParseOptions(args));
    } catch (const OptionsError& error) {
        CheckMessage(error.what());
    }
    if (List() != Before()) Fail("the scratch folder changed", Folder().string());
    return 0;
}
