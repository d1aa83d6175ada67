// An output streamed: written as it is made, from before the game to its end,
// to its temporary file or through to its device, pipe or descriptor.
#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>
#include <utility>

#include "files/Outputs.h"
#include "files/StopSignalsHeld.h"
#include "files/TemporaryFiles.h"
#include "files/WritingThrough.h"
#include "messages/Messages.h"

namespace {

// Streamed bytes are written out in pieces of this much at least: a few writes
// for all of a long run, and no more held than this.
constexpr std::size_t kStreamPiece = std::size_t{64} << 10;

}  // namespace

OutputFile::Streamed::~Streamed() {
    if (temp.fd) unlinkat(folder, temp.name.c_str(), 0);
}

Status OutputFile::StartStream() {
    auto stream = std::make_unique<Streamed>();
    if (kind_ == Kind::Replaced) {
        // Held, so that a stop cannot leave the temporary file unnamed by the stream.
        const StopSignalsHeld held;
        const Spot spot{folder_.get(), folderText_, name_};
        Result<Temporary> temp = CreateTemporary(file_, spot, existed_ ? 0600 : 0666);
        if (!temp) return Failure{temp.error()};
        stream->folder = folder_.get();
        stream->temp = std::move(*temp);
        stream->private_ = existed_;
    } else if (kind_ == Kind::Through) {
        SignalsHeld signals;
        Result<UniqueFd> opened = OpenThrough(signals);
        if (!opened) return Failure{opened.error()};
        stream->through = std::move(*opened);
    }
    stream_ = std::move(stream);
    return Ok();
}

Status OutputFile::Stream(std::string_view bytes) {
    if (stream_->failed) return Failure{*stream_->failed};
    stream_->pending += bytes;
    if (stream_->pending.size() < kStreamPiece) return Ok();
    return Flush();
}

Status OutputFile::Flush() {
    Streamed& stream = *stream_;
    const int fd = kind_ == Kind::Replaced ? stream.temp.fd.get() : ThroughFd();
    Sent sent;
    int taken = 0;
    {
        SignalsHeld signals;
        sent = SendAll(fd, stream.pending, signals);
        taken = signals.Taken();
    }
    // The run was asked to stop while a full pipe was waited for: that is for it to do.
    if (taken != 0) raise(taken);
    stream.wentOut = stream.wentOut || (kind_ != Kind::Replaced && sent.bytes > 0);
    stream.pending.erase(0, sent.bytes);
    if (sent.stopped) {
        stream.failed = "stopped, and its reader takes nothing";
    } else if (sent.error != 0) {
        stream.failed = Reason(sent.error);
    } else {
        return Ok();
    }
    return Failure{*stream.failed};
}

Failure OutputFile::StreamFailed(const std::string& reason) {
    const bool wentOut = stream_ && stream_->wentOut;
    if (stream_) {
        stream_->failed = reason;
        if (stream_->temp.fd) {
            unlinkat(stream_->folder, stream_->temp.name.c_str(), 0);
            stream_->temp.fd.reset();
        }
    }
    if (!wentOut) return CannotWrite(file_, reason + " (nothing was written)");
    return CannotWrite(file_, reason + " (no file was replaced; what went to " + Quoted(file_.path) + " stays there)");
}
