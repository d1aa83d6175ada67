// Runs from any bytes: a refused run is reported in one printable line that
// names the source and the line; whatever is read writes out as a run that
// reads back as the same keys and checks, and writes the same again.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/FuzzChecks.h"
#include "runs/RunFile.h"

namespace {

constexpr std::string_view kSource = "fuzz.keys";

[[noreturn]] void Fail(const char* what, std::string_view detail) { Finding("fuzz_run", what, detail); }

bool SameChecks(const RunScript& a, const RunScript& b) {
    if (a.checks.size() != b.checks.size()) return false;
    for (std::size_t i = 0; i < a.checks.size(); ++i) {
        if (a.checks[i].keysBefore != b.checks[i].keysBefore || !(a.checks.Check(i) == b.checks.Check(i))) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const Result<RunScript> run = ParseRun(text, kSource);
    if (!run) {
        CheckMessage("fuzz_run", run.error(), std::string(kSource) + ": line ");
        return 0;
    }
    for (const RunCheck& check : run->checks) {
        if (check.keysBefore > run->keys.size()) Fail("a check after more keys than the run has", text);
    }
    const std::string written = FormatRun(run->keys, run->checks);
    const Result<RunScript> again = ParseRun(written, "written");
    if (!again) Fail("a written run does not read", again.error());
    if (again->keys != run->keys) Fail("the written run reads back as other keys", written);
    if (!SameChecks(*again, *run)) Fail("the written run reads back as other checks", written);
    if (FormatRun(again->keys, again->checks) != written) Fail("writing twice differs", written);
    return 0;
}
