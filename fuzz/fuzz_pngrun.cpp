// Pictures from any bytes, as key files: the run chunk's reader either hands
// on the run's text, no longer than a picture's run may be, or refuses the picture in
// one printable line that names it.
//
// Changed bytes would nearly always break a chunk's CRC and stop the reader at
// the first check, so for inputs whose first byte is odd the CRCs of the rest
// are made right first, and the reader goes on to the chunks themselves.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "formats/Crc32.h"
#include "formats/ZlibStreams.h"
#include "fuzz/FuzzChecks.h"
#include "runs/PngRun.h"

namespace {

constexpr std::string_view kSource = "fuzz.png";
constexpr std::size_t kSignatureBytes = 8;

[[noreturn]] void Fail(const char* what, std::string_view detail) { Finding("fuzz_pngrun", what, detail); }

std::uint32_t Word(const std::string& bytes, std::size_t at) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 4; ++i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
    return value;
}

void FixCrcs(std::string& png) {
    for (std::size_t at = kSignatureBytes; at + 12 <= png.size();) {
        const std::uint32_t length = Word(png, at);
        if (length > png.size() - at - 12) return;
        const std::uint32_t crc = Crc32(std::string_view(png).substr(at + 4, 4 + length));
        for (std::size_t i = 0; i < 4; ++i) png[at + 8 + length + i] = static_cast<char>(crc >> (24 - 8 * i));
        at += 12 + length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    std::string png(reinterpret_cast<const char*>(data) + 1, size - 1);
    if ((data[0] & 1) != 0) FixCrcs(png);
    std::size_t length = 0;
    const Status run = RunInPng(png, kSource, ZlibInflate, [&length](std::string_view piece) {
        length += piece.size();
        return Ok();
    });
    if (!run) {
        CheckMessage("fuzz_pngrun", run.error(), std::string(kSource) + ": ");
        return 0;
    }
    if (length > kMostRunBytes) Fail("a run longer than a picture's run may be", kSource);
    const Result<RunScript> read = ReadRun(png, kSource, ZlibInflate);
    if (!read) CheckMessage("fuzz_pngrun", read.error(), std::string(kSource) + ": ");
    return 0;
}
