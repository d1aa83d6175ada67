#include "runner/PngRun.h"

#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>

#include "runner/Messages.h"
#include "runner/ScreenPng.h"

namespace {

// A chunk's length, type and CRC take four bytes each.
constexpr std::size_t kFieldBytes = 4;
constexpr std::uint32_t kLongestChunk = 0x7FFFFFFF;

std::uint32_t BigEndian(std::string_view bytes) {
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < kFieldBytes; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

std::uint32_t Crc(std::string_view bytes) {
    uLong crc = crc32(0, Z_NULL, 0);
    // crc32 takes at most a uInt at a time.
    for (std::size_t done = 0; done < bytes.size();) {
        const auto part = static_cast<uInt>(std::min<std::size_t>(bytes.size() - done, 1U << 30));
        crc = crc32(crc, reinterpret_cast<const Bytef*>(bytes.data() + done), part);
        done += part;
    }
    return static_cast<std::uint32_t>(crc);
}

// A zlib stream unpacked, refused past kMostRunBytes.
Result<std::string> Inflate(std::string_view packed) {
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return Failure{"zlib cannot start"};
    std::string text;
    char buffer[65536];
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.data()));
    stream.avail_in = static_cast<uInt>(packed.size());
    int status = Z_OK;
    // Z_BUF_ERROR: the input ended before the stream did.
    while (status == Z_OK) {
        stream.next_out = reinterpret_cast<Bytef*>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        text.append(buffer, sizeof buffer - stream.avail_out);
        if (text.size() > kMostRunBytes) {
            inflateEnd(&stream);
            return Failure{std::string("its run is longer than ") + kMostRunText + ", the most a picture's run may be"};
        }
    }
    inflateEnd(&stream);
    if (status != Z_STREAM_END) return Failure{"its run chunk does not unpack (the data is damaged)"};
    return text;
}

// The text after `count` NUL-terminated fields of a text chunk, or none.
std::optional<std::string_view> AfterFields(std::string_view data, int count, std::string_view& first) {
    for (int i = 0; i < count; ++i) {
        const std::size_t nul = data.find('\0');
        if (nul == std::string_view::npos) return std::nullopt;
        if (i == 0) first = data.substr(0, nul);
        data.remove_prefix(nul + 1);
    }
    return data;
}

// The run in one text chunk, or none when the chunk is another's.
std::optional<Result<std::string>> RunInChunk(std::string_view type, std::string_view data) {
    std::string_view keyword;
    if (type == "zTXt") {
        const std::optional<std::string_view> rest = AfterFields(data, 1, keyword);
        if (!rest || keyword != kRunChunkKeyword) return std::nullopt;
        if (rest->empty() || (*rest)[0] != 0) return Result<std::string>(Failure{"its run chunk is damaged"});
        return Inflate(rest->substr(1));
    }
    if (type == "iTXt") {
        const std::optional<std::string_view> head = AfterFields(data, 1, keyword);
        if (!head || keyword != kRunChunkKeyword) return std::nullopt;
        std::string_view unused;
        const std::optional<std::string_view> text =
            head->size() < 2 ? std::nullopt : AfterFields(head->substr(2), 2, unused);
        if (!text || (*head)[1] != 0) return Result<std::string>(Failure{"its run chunk is damaged"});
        if ((*head)[0] == 0) return Result<std::string>(std::string(*text));
        return Inflate(*text);
    }
    return std::nullopt;
}

}  // namespace

bool IsPng(std::string_view bytes) { return bytes.starts_with(kPngSignature); }

Result<std::string> RunInPng(std::string_view png, std::string_view source) {
    const auto fail = [&](const std::string& problem) { return Failure{Echo(source) + ": " + problem}; };
    if (!IsPng(png)) return fail("is not a PNG picture");
    std::string_view rest = png.substr(kPngSignature.size());
    std::optional<std::string> run;
    for (bool first = true;; first = false) {
        if (rest.size() < 2 * kFieldBytes) return fail("the picture is cut short");
        const std::uint32_t length = BigEndian(rest);
        const std::string_view type = rest.substr(kFieldBytes, kFieldBytes);
        if (length > kLongestChunk) return fail("the picture is damaged (a chunk's length is out of range)");
        if (rest.size() - 2 * kFieldBytes < std::size_t{length} + kFieldBytes) return fail("the picture is cut short");
        const std::string_view typeAndData = rest.substr(kFieldBytes, kFieldBytes + length);
        if (Crc(typeAndData) != BigEndian(rest.substr(2 * kFieldBytes + length))) {
            return fail("the picture is damaged (a chunk's CRC is wrong)");
        }
        if (first && type != "IHDR") return fail("the picture is damaged (it does not start with IHDR)");
        if (type == "IEND") break;
        if (!run) {
            if (std::optional<Result<std::string>> found = RunInChunk(type, typeAndData.substr(kFieldBytes))) {
                if (!found->ok()) return fail(found->error());
                run = std::move(**found);
            }
        }
        rest.remove_prefix(3 * kFieldBytes + length);
    }
    if (!run) return fail("the picture carries no run (it has no zoklad-run chunk)");
    return *std::move(run);
}

Result<RunScript> ReadRun(std::string_view bytes, std::string_view source) {
    if (!IsPng(bytes)) return ParseRun(bytes, source);
    const Result<std::string> text = RunInPng(bytes, source);
    if (!text) return Failure{text.error()};
    return ParseRun(*text, source);
}
