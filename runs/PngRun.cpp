#include "runs/PngRun.h"

#include <optional>
#include <utility>

#include "messages/Messages.h"
#include "runs/KeyScript.h"

Result<std::string> WithRun(std::string_view png, std::string_view run, const Deflate& deflate) {
    if (run.empty()) return std::string(png);
    return WithPackedText(png, kRunChunkKeyword, run, deflate);
}

Status RunInPng(std::string_view png, std::string_view source, const Inflate& inflate, const TextPieces& each) {
    std::optional<PngText> found;
    const Status read = ForEachPngChunk(png, [&found](const PngChunk& chunk) -> Status {
        if (found) return Ok();
        const std::optional<Result<PngText>> text = TextIn(chunk, kRunChunkKeyword);
        if (!text) return Ok();
        if (!*text) return Failure{"its run chunk " + text->error()};
        found = **text;
        return Ok();
    });
    if (!read) return Failure{Echo(source) + ": " + read.error()};
    if (!found) return Failure{Echo(source) + ": the picture carries no run (it has no zoklad-run chunk)"};
    std::size_t length = 0;
    bool refused = false;  // by `each`, whose failure is passed on as it is
    const auto counted = [&](std::string_view piece) -> Status {
        if ((length += piece.size()) > kMostRunBytes) {
            return Failure{std::string("its run is longer than ") + kMostRunText + ", the most a picture's run may be"};
        }
        Status taken = each(piece);
        refused = !taken;
        return taken;
    };
    Status unpacked = found->packed ? inflate(found->text, counted) : counted(found->text);
    if (unpacked || refused) return unpacked;
    const bool tooLong = length > kMostRunBytes;
    return Failure{Echo(source) + (tooLong ? ": " : ": its run chunk ") + unpacked.error()};
}

Result<RunScript> ReadRun(std::string_view bytes, std::string_view source, const Inflate& inflate) {
    if (!IsPng(bytes)) return ParseRun(bytes, source);
    RunReader reader;
    KeyScriptStream stream(source, reader.Comments());
    RunScript run;
    const auto read = [&](std::string_view piece) { return stream.Read(piece, run.keys); };
    if (Status unpacked = RunInPng(bytes, source, inflate, read); !unpacked) return Failure{unpacked.error()};
    if (Status finished = stream.Finish(run.keys); !finished) return Failure{finished.error()};
    run.checks = reader.TakeChecks();
    return run;
}
