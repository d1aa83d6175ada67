/*
 * Packs a run into a PNG and reads a run back, from a picture or from plain text. Reading finds
 * the chunk first, walking the whole picture, and then sends its text through a byte count to the
 * caller's reader. ReadRun joins these steps to a KeyScriptStream, so keys and checks are gathered
 * as the pieces arrive.
 */
#include "runs/PngRun.h"

#include <optional>
#include <utility>

#include "messages/Messages.h"
#include "runs/KeyScript.h"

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
        // The first run chunk is the one taken. The walk still goes on, so damage after it fails
        // the picture.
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

namespace {

Failure TooLong(std::string_view source) {
    return Failure{Echo(source) + ": its run is longer than " + kMostRunText + ", the most a picture's run may be"};
}

}  // namespace

Result<std::string> UnpackedRun(Result<std::string> unpacked, std::string_view source) {
    if (!unpacked) return Failure{Echo(source) + ": its run chunk " + unpacked.error()};
    if (unpacked->size() > kMostRunBytes) return TooLong(source);
    return unpacked;
}

Status RunInPng(std::string_view png, std::string_view source, const Inflate& inflate, const TextPieces& each) {
    const Result<PngText> chunk = RunChunkIn(png, source);
    if (!chunk) return Failure{chunk.error()};
    std::size_t length = 0;
    bool tooLong = false;
    bool refused = false;  // by `each`, whose failure is passed on as it is
    const auto counted = [&](std::string_view piece) -> Status {
        // The total is checked before the piece is handed on, so `each` gets at most
        // kMostRunBytes; a run of exactly that length passes.
        if ((length += piece.size()) > kMostRunBytes) {
            tooLong = true;
            return TooLong(source);
        }
        Status taken = each(piece);
        refused = !taken;
        return taken;
    };
    Status unpacked = chunk->packed ? inflate(chunk->text, counted) : counted(chunk->text);
    // A failure of `each` stays as it is and TooLong already names the source; what is left is
    // inflate's own and gets the prefix.
    if (unpacked || refused || tooLong) return unpacked;
    return Failure{Echo(source) + ": its run chunk " + unpacked.error()};
}

Result<RunScript> ReadRun(std::string_view bytes, std::string_view source, const Inflate& inflate) {
    if (!IsPng(bytes)) return ParseRun(bytes, source);
    // The stream's comment reader points at `reader`, which is therefore declared first and
    // outlives the stream.
    RunReader reader;
    KeyScriptStream stream(source, reader.Comments());
    RunScript run;
    const auto read = [&](std::string_view piece) { return stream.Read(piece, run.keys); };
    if (Status unpacked = RunInPng(bytes, source, inflate, read); !unpacked) return Failure{unpacked.error()};
    // Without this a last key with no white space after it would be lost.
    if (Status finished = stream.Finish(run.keys); !finished) return Failure{finished.error()};
    run.checks = reader.TakeChecks();
    return run;
}
