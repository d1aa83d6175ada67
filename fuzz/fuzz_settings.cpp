// Settings files from any bytes: each line that does not read is one printable
// warning; what a file says, merged back into it, changes nothing it says; and
// the window's settings merged into it read back as they were written, every
// other setting and key as the file had them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzChecks.h"
#include "runs/Settings.h"

namespace {

[[noreturn]] void Fail(const char* what, std::string_view detail) { Finding("fuzz_settings", what, detail); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ParsedSettings parsed = ParseSettings(text);
    for (const std::string& problem : parsed.problems) {
        if (!Printable(problem)) Fail("control byte in the warning", problem);
    }
    const std::string same = MergeSettings(text, parsed.settings);
    const ParsedSettings again = ParseSettings(same);
    if (again.settings != parsed.settings) Fail("a file's own settings merged into it read otherwise", same);
    if (again.problems != parsed.problems) Fail("a file's own settings merged into it warn otherwise", same);

    Settings window = parsed.settings;
    window.window = {false, WindowSize{1000, 750}, Scaling::Integer};
    const std::string merged = MergeSettings(text, window);
    const ParsedSettings saved = ParseSettings(merged);
    if (saved.settings != window) Fail("the merged window's settings read otherwise", merged);
    if (saved.problems.size() > parsed.problems.size()) Fail("the merged file warns more", merged);
    return 0;
}
