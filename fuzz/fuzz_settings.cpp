// Settings files from any bytes: a damaged one is reported in one printable
// line and gives no settings; a sound one formats to a file that reads back the
// same; the key lines, each bad one a printable line, are kept as they were.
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
    for (const std::string& problem : parsed.keyProblems) CheckProblem(problem);
    // The key lines are kept whatever else the file holds, and read back the same.
    const bool sound = parsed.problem.empty();
    const std::string formatted = FormatSettings(sound ? parsed.settings : StoredSettings{}, parsed.keyLines,
                                                 sound ? parsed.runs : RunSettings{});
    const ParsedSettings again = ParseSettings(formatted);
    if (again.keyLines != parsed.keyLines) Fail("the key lines are not kept as they were", formatted);
    if (again.keys != parsed.keys) Fail("the kept key lines read back as other keys", formatted);
    if (again.keyProblems.size() != parsed.keyProblems.size()) Fail("the kept key lines warn otherwise", formatted);
    if (!again.problem.empty()) Fail("a formatted file is damaged", again.problem);
    if (!parsed.problem.empty()) {
        CheckProblem(parsed.problem);
        if (parsed.settings != StoredSettings{} || parsed.runs != RunSettings{}) {
            Fail("a damaged file gave settings", text);
        }
        return 0;
    }
    if (again.settings != parsed.settings || again.runs != parsed.runs) {
        Fail("a formatted file reads back as other settings", formatted);
    }
    return 0;
}
