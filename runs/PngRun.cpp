#include "runs/PngRun.h"

#include <optional>
#include <utility>

#include "messages/Messages.h"

Result<std::string> WithRun(std::string_view png, std::string_view run, const Deflate& deflate) {
    if (run.empty()) return std::string(png);
    return WithPackedText(png, kRunChunkKeyword, run, deflate);
}

Result<std::string> RunInPng(std::string_view png, std::string_view source, const Inflate& inflate) {
    std::optional<std::string> run;
    const Status read = ForEachPngChunk(png, [&](const PngChunk& chunk) -> Status {
        if (run) return Ok();
        const std::optional<Result<PngText>> text = TextIn(chunk, kRunChunkKeyword);
        if (!text) return Ok();
        if (!*text) return Failure{"its run chunk " + text->error()};
        const PngText& found = **text;
        if (!found.packed) {
            run.emplace(found.text);
            return Ok();
        }
        Result<std::string> unpacked = inflate(found.text, kMostRunBytes);
        if (!unpacked) return Failure{"its run chunk " + unpacked.error()};
        if (unpacked->size() > kMostRunBytes) {
            return Failure{std::string("its run is longer than ") + kMostRunText + ", the most a picture's run may be"};
        }
        run = std::move(*unpacked);
        return Ok();
    });
    if (!read) return Failure{Echo(source) + ": " + read.error()};
    if (!run) return Failure{Echo(source) + ": the picture carries no run (it has no zoklad-run chunk)"};
    return *std::move(run);
}

Result<RunScript> ReadRun(std::string_view bytes, std::string_view source, const Inflate& inflate) {
    if (!IsPng(bytes)) return ParseRun(bytes, source);
    const Result<std::string> text = RunInPng(bytes, source, inflate);
    if (!text) return Failure{text.error()};
    return ParseRun(*text, source);
}
