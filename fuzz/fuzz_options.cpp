// Command lines from any bytes, split into arguments at NUL bytes. Whatever the
// arguments, ParseOptions either refuses them with a one-line Failure or gives
// options within their bounds; it opens no file, so the fuzzer needs no folder
// of its own and any path may come up.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzChecks.h"
#include "runner/Options.h"
#include "runs/KeyScript.h"

namespace {

constexpr int kLargestScale = 16;

[[noreturn]] void Fail(const char* what, std::string_view detail = {}) { Finding("fuzz_options", what, detail); }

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

// Refused input is reported in one line, and the terminal it is printed on shows
// it as it is: no control bytes.
void CheckMessage(std::string_view message) {
    if (message.empty()) Fail("an empty message");
    if (!Printable(message)) Fail("control byte in the message", message);
}

void CheckOptions(const Options& options) {
    if (options.scale < 0 || options.scale > kLargestScale) Fail("scale out of bounds");
    if (!std::isfinite(options.speed) || options.speed <= 0) Fail("speed out of bounds");
    for (const KeySource& source : options.keys) {
        if (!source.file.empty() && !source.keys.empty()) Fail("a key file with keys of its own");
        FormatKeyScript(source.keys);  // throws on a key that is no key
    }
    for (const NamedFile& output : OutputFiles(options)) {
        if (output.path.empty()) Fail("an output with no name", output.option);
    }
    for (const std::string& file : options.verifyFiles) {
        if (file.empty()) Fail("a run to verify with no name");
    }
    if (!options.verifyFiles.empty() && (!options.keys.empty() || !OutputFiles(options).empty())) {
        Fail("--verify with other runs or outputs");
    }
    if (options.splits && options.verifyFiles.empty()) Fail("--splits without --verify");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::vector<std::string> args = Arguments({reinterpret_cast<const char*>(data), size});
    const Result<Options> options = ParseOptions(args);
    if (options) {
        CheckOptions(*options);
    } else {
        CheckMessage(options.error());
    }
    return 0;
}
