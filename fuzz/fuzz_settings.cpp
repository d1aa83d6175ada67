// Settings files from any bytes: a damaged one is reported in one printable
// line and gives no settings; a sound one formats to a file that reads back the
// same.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzChecks.h"
#include "runner/Settings.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail) { Finding("fuzz_settings", what, detail); }

void CheckProblem(std::string_view problem) {
    if (!Printable(problem)) Fail("control byte in the warning", problem);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParsedSettings parsed = ParseSettings(text);
    if (!parsed.problem.empty()) {
        CheckProblem(parsed.problem);
        if (parsed.settings != StoredSettings{} || parsed.runs != RunSettings{})
            Fail("a damaged file gave settings", text);
        return 0;
    }
    const std::string formatted = FormatSettings(parsed.settings, parsed.runs);
    const ParsedSettings again = ParseSettings(formatted);
    if (!again.problem.empty()) Fail("a formatted file is damaged", again.problem);
    if (again.settings != parsed.settings || again.runs != parsed.runs) {
        Fail("a formatted file reads back as other settings", formatted);
    }
    return 0;
}
