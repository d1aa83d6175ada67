// Key scripts from any bytes: a script that parses formats to one that parses
// back to the same keys, and a refused one is reported in one printable line.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz/FuzzChecks.h"
#include "runs/KeyScript.h"

namespace {

constexpr std::string_view kSource = "fuzz.keys";

[[noreturn]] void Fail(const char* what, std::string_view detail) { Finding("fuzz_keyscript", what, detail); }

// The message names the source and the line, and its control bytes are escaped.

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view script(reinterpret_cast<const char*>(data), size);
    const Result<std::vector<Key>> keys = ParseKeyScript(script, kSource);
    if (!keys) {
        CheckMessage("fuzz_keyscript", keys.error(), std::string(kSource) + ": line ");
        return 0;
    }
    const std::string formatted = FormatKeyScript(*keys);
    const Result<std::vector<Key>> again = ParseKeyScript(formatted, "formatted");
    if (!again) Fail("a formatted script does not parse", again.error());
    if (*again != *keys) Fail("the formatted script reads back as other keys", formatted);
    if (FormatKeyScript(*again) != formatted) Fail("formatting twice differs", formatted);
    return 0;
}
