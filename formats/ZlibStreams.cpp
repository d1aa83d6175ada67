/*
 * Unpacks and packs zlib streams held whole in memory. Unpacking reuses one buffer, so a piece is
 * good only during the call that receives it, and pieces may already have been handed on when a
 * later fault is found. Packing makes its result in one call.
 */
#include "formats/ZlibStreams.h"

#include <zlib.h>

#include "formats/PngText.h"

namespace {

// The most bytes handed on at once.
constexpr std::size_t kPiece = 65536;

// An inflating stream, ended when it goes.
class Inflating {
public:
    Inflating() { started_ = inflateInit(&stream_) == Z_OK; }
    ~Inflating() {
        if (started_) inflateEnd(&stream_);
    }
    // A copy would share zlib's state, and both would end it.
    Inflating(const Inflating&) = delete;
    Inflating& operator=(const Inflating&) = delete;

    bool Started() const { return started_; }
    z_stream& Stream() { return stream_; }

private:
    // Zeroed before inflateInit reads it, which makes zlib use its own allocator.
    z_stream stream_{};
    bool started_ = false;
};

}  // namespace

Status ZlibInflate(std::string_view packed, const TextPieces& each) {
    Inflating inflating;
    if (!inflating.Started()) return Failure{"cannot be unpacked (zlib cannot start)"};
    z_stream& stream = inflating.Stream();
    std::string piece(kPiece, '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    // Z_BUF_ERROR: the input ended before the stream did.
    for (int status = Z_OK; status != Z_STREAM_END;) {
        stream.next_out = reinterpret_cast<Bytef*>(piece.data());
        stream.avail_out = static_cast<uInt>(piece.size());
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) return Failure{std::string(kDoesNotUnpack)};
        const std::size_t got = piece.size() - stream.avail_out;
        // The text may have filled the last buffer exactly, leaving nothing for the call that
        // finds the stream's end.
        if (got == 0) continue;
        if (Status taken = each(std::string_view(piece).substr(0, got)); !taken) return taken;
    }
    return Ok();
}

Result<std::string> ZlibDeflate(std::string_view bytes) {
    // The worst case for this many bytes; compress2 takes `size` as the room it has and sets it to
    // what it used.
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
        return Failure{"zlib cannot pack the text"};
    }
    packed.resize(size);
    return packed;
}
