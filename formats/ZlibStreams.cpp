#include "formats/ZlibStreams.h"

#include <zlib.h>

#include "formats/PngText.h"

namespace {

// An inflating stream, ended when it goes.
class Inflating {
public:
    Inflating() { started_ = inflateInit(&stream_) == Z_OK; }
    ~Inflating() {
        if (started_) inflateEnd(&stream_);
    }
    Inflating(const Inflating&) = delete;
    Inflating& operator=(const Inflating&) = delete;

    bool Started() const { return started_; }
    z_stream& Stream() { return stream_; }

private:
    z_stream stream_{};
    bool started_ = false;
};

}  // namespace

Result<std::string> ZlibInflate(std::string_view packed, std::size_t most) {
    Inflating inflating;
    if (!inflating.Started()) return Failure{"cannot be unpacked (zlib cannot start)"};
    z_stream& stream = inflating.Stream();
    std::string bytes;
    char buffer[65536];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    int status = Z_OK;
    // Z_BUF_ERROR: the input ended before the stream did.
    while (status == Z_OK && bytes.size() <= most) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        bytes.append(buffer, sizeof buffer - stream.avail_out);
    }
    if (bytes.size() <= most && status != Z_STREAM_END) return Failure{std::string(kDoesNotUnpack)};
    return bytes;
}

Result<std::string> ZlibDeflate(std::string_view bytes) {
    uLongf size = compressBound(static_cast<uLong>(bytes.size()));
    std::string packed(size, '\0');
    if (compress2(reinterpret_cast<Bytef*>(packed.data()), &size, reinterpret_cast<const Bytef*>(bytes.data()),
                  static_cast<uLong>(bytes.size()), Z_DEFAULT_COMPRESSION) != Z_OK) {
        return Failure{"zlib cannot pack the text"};
    }
    packed.resize(size);
    return packed;
}
