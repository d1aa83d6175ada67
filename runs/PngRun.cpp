#include "runs/PngRun.h"

#include <optional>
#include <utility>

#include "messages/Messages.h"

Result<std::string> WithRun(std::string_view png, std::string_view run, const Deflate& deflate) {
    if (run.empty()) return std::string(png);
    const Result<std::string> packed = deflate(run);
    if (!packed) return Failure{"PNG encoding failed: " + packed.error()};
    return WithPackedRun(png, *packed);
}

Result<std::string> WithPackedRun(std::string_view png, std::string_view packed) {
    return WithPackedText(png, kRunChunkKeyword, packed);
}

Result<PngText> RunChunkIn(std::string_view png, std::string_view source) {
    std::optional<PngText> run;
    const Status read = ForEachPngChunk(png, [&](const PngChunk& chunk) -> Status {
        if (run) return Ok();
        std::optional<Result<PngText>> text = TextIn(chunk, kRunChunkKeyword);
        if (!text) return Ok();
        if (!*text) return Failure{"its run chunk " + text->error()};
        run = **text;
        return Ok();
    });
    if (!read) return Failure{Echo(source) + ": " + read.error()};
    if (!run) return Failure{Echo(source) + ": the picture carries no run (it has no zoklad-run chunk)"};
    return *run;
}

Result<std::string> UnpackedRun(Result<std::string> unpacked, std::string_view source) {
    if (!unpacked) return Failure{Echo(source) + ": its run chunk " + unpacked.error()};
    if (unpacked->size() > kMostRunBytes) {
        return Failure{Echo(source) + ": its run is longer than " + kMostRunText + ", the most a picture's run may be"};
    }
    return unpacked;
}

Result<std::string> RunInPng(std::string_view png, std::string_view source, const Inflate& inflate) {
    const Result<PngText> chunk = RunChunkIn(png, source);
    if (!chunk) return Failure{chunk.error()};
    if (!chunk->packed) return std::string(chunk->text);
    return UnpackedRun(inflate(chunk->text, kMostRunBytes), source);
}

Result<RunScript> ReadRun(std::string_view bytes, std::string_view source, const Inflate& inflate) {
    if (!IsPng(bytes)) return ParseRun(bytes, source);
    const Result<std::string> text = RunInPng(bytes, source, inflate);
    if (!text) return Failure{text.error()};
    return ParseRun(*text, source);
}
