/*
 * Reads and builds PNG chunks held in memory, their numbers big-endian. The walk checks a chunk's
 * length against the bytes left before it touches the data, then hands out views into the caller's
 * picture, which must outlive them. The text reader splits such a chunk's fields at their NULs and
 * leaves the text packed. To add a text, a new chunk is built whole and spliced in after the first
 * one.
 */
#include "formats/PngText.h"

#include <cstdint>

#include "formats/Crc32.h"

namespace {

// A chunk's length, type and CRC take four bytes each.
constexpr std::size_t kFieldBytes = 4;
constexpr std::uint32_t kLongestChunk = 0x7FFFFFFF;

std::uint32_t BigEndian(std::string_view bytes) {
    std::uint32_t value = 0;
    // Only the first four bytes are read, and there must be that many. The cast keeps a byte of
    // 0x80 or more from turning negative and setting the higher bits. The bytes 00 00 01 02 give
    // 258.
    for (std::size_t i = 0; i < kFieldBytes; ++i) value = value << 8 | static_cast<unsigned char>(bytes[i]);
    return value;
}

void AppendBigEndian(std::uint32_t value, std::string& out) {
    for (int shift = 24; shift >= 0; shift -= 8) out += static_cast<char>(value >> shift);
}

// The text after `count` NUL-terminated fields of a text chunk, or none.
std::optional<std::string_view> AfterFields(std::string_view data, int count, std::string_view& first) {
    // Each pass cuts one field and its NUL off the front; only the first field is kept, as a view
    // into the chunk.
    for (int i = 0; i < count; ++i) {
        const std::size_t nul = data.find('\0');
        if (nul == std::string_view::npos) return std::nullopt;
        if (i == 0) first = data.substr(0, nul);
        data.remove_prefix(nul + 1);
    }
    return data;
}

}  // namespace

std::string PngChunkBytes(std::string_view type, std::string_view data) {
    std::string chunk;
    chunk.reserve(3 * kFieldBytes + data.size());
    AppendBigEndian(static_cast<std::uint32_t>(data.size()), chunk);
    (chunk += type) += data;
    AppendBigEndian(Crc32(std::string_view(chunk).substr(kFieldBytes)), chunk);
    return chunk;
}

bool IsPng(std::string_view bytes) { return bytes.starts_with(kPngSignature); }

Status ForEachPngChunk(std::string_view png, const std::function<Status(const PngChunk& chunk)>& each) {
    if (!IsPng(png)) return Failure{"is not a PNG picture"};
    std::string_view rest = png.substr(kPngSignature.size());
    for (bool first = true;; first = false) {
        if (rest.size() < 2 * kFieldBytes) return Failure{"the picture is cut short"};
        const std::uint32_t length = BigEndian(rest);
        const std::string_view type = rest.substr(kFieldBytes, kFieldBytes);
        if (length > kLongestChunk) return Failure{"the picture is damaged (a chunk's length is out of range)"};
        // At least eight bytes are left here, so the subtraction cannot wrap, and the limit on
        // `length` keeps the sum within even a 32-bit size_t.
        if (rest.size() - 2 * kFieldBytes < std::size_t{length} + kFieldBytes) {
            return Failure{"the picture is cut short"};
        }
        const std::string_view typeAndData = rest.substr(kFieldBytes, kFieldBytes + length);
        if (Crc32(typeAndData) != BigEndian(rest.substr(2 * kFieldBytes + length))) {
            return Failure{"the picture is damaged (a chunk's CRC is wrong)"};
        }
        if (first && type != "IHDR") return Failure{"the picture is damaged (it does not start with IHDR)"};
        // Reached only once this chunk's CRC has matched; whatever follows it is not looked at.
        if (type == "IEND") return Ok();
        if (Status taken = each({type, typeAndData.substr(kFieldBytes)}); !taken) return taken;
        rest.remove_prefix(3 * kFieldBytes + length);
    }
}

std::optional<Result<PngText>> TextIn(const PngChunk& chunk, std::string_view keyword) {
    const Result<PngText> damaged = Failure{"is damaged"};
    std::string_view named;
    if (chunk.type == "zTXt") {
        const std::optional<std::string_view> rest = AfterFields(chunk.data, 1, named);
        // A chunk with no NUL has no name to compare, so it counts as some other chunk, not as a
        // damaged one.
        if (!rest || named != keyword) return std::nullopt;
        // The compression method, 0 for zlib's deflate, the only one there is.
        if (rest->empty() || (*rest)[0] != 0) return damaged;
        return PngText{true, rest->substr(1)};
    }
    if (chunk.type == "iTXt") {
        const std::optional<std::string_view> head = AfterFields(chunk.data, 1, named);
        if (!head || named != keyword) return std::nullopt;
        // Whether it is packed and how, then the language and the translated
        // keyword, which the text follows.
        std::string_view unused;
        // The flag and the method take two bytes. A shorter head gives no text, and the check
        // below then returns before it reads either.
        const std::optional<std::string_view> text =
            head->size() < 2 ? std::nullopt : AfterFields(head->substr(2), 2, unused);
        if (!text || (*head)[1] != 0) return damaged;
        return PngText{(*head)[0] != 0, *text};
    }
    return std::nullopt;
}

Result<std::string> WithPackedText(std::string_view png, std::string_view keyword, std::string_view packed) {
    // A header with 13 bytes of data ends at 8 + 12 + 13 = 33. Bytes that are no PNG, or too few
    // for a chunk, get an offset past the end, so the one check below refuses them too.
    const std::size_t afterHeader =
        IsPng(png) && png.size() >= kPngSignature.size() + 3 * kFieldBytes
            ? kPngSignature.size() + 3 * kFieldBytes + BigEndian(png.substr(kPngSignature.size()))
            : png.size() + 1;
    if (afterHeader > png.size()) return Failure{"PNG encoding failed: the picture has no header"};
    if (packed.size() > kLongestChunk - keyword.size() - 2) {
        return Failure{"PNG encoding failed: the text is too long for a chunk"};
    }
    // The keyword, its NUL, and the compression method, zlib's deflate.
    std::string data(keyword);
    data += std::string(2, '\0');
    data += packed;
    std::string out(png.substr(0, afterHeader));
    out += PngChunkBytes("zTXt", data);
    out += png.substr(afterHeader);
    return out;
}
