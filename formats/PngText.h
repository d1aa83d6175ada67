#pragma once
// Text chunks of a PNG, as bytes, read and written: the walk over the file's
// chunks that finds it whole and sound, every CRC right, and the fields of a
// text chunk, zTXt or iTXt, its text packed or not. What packs and unpacks a
// text is another's: zlib natively (formats/ZlibStreams.h), the browser's on the
// page. So none of this needs a library, and the page builds it too.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "messages/Result.h"

inline constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// Whether `bytes` start as a PNG file does.
bool IsPng(std::string_view bytes);

// A chunk as the file holds it: the data's length, the type, the data and the
// CRC of the type and the data. The data is less than 2 GiB.
std::string PngChunkBytes(std::string_view type, std::string_view data);

struct PngChunk {
    std::string_view type;
    std::string_view data;
};

// Hands `each` the chunks of `png` in order, from its IHDR up to its IEND
// (which is not handed on), each after its CRC is found right. Stops at the
// first fault: in the picture, said as the end of a sentence about it ("the
// picture is cut short"), or of `each`, whose failure comes back as it is.
Status ForEachPngChunk(std::string_view png, const std::function<Status(const PngChunk& chunk)>& each);

// Hears a text a piece at a time as it is unpacked; a failure of its own ends
// the unpacking.
using TextPieces = std::function<Status(std::string_view piece)>;
// Unpacks a zlib stream, handing `each` the bytes a piece at a time as they
// come, so that the whole is never held: the reader bounds what it takes. A
// failure of `each` comes back as it is; the unpacker's own, said as the end of
// a sentence about the packed text (kDoesNotUnpack),
// is a stream that does not unpack whole.
using Inflate = std::function<Status(std::string_view packed, const TextPieces& each)>;
inline constexpr std::string_view kDoesNotUnpack = "does not unpack (the data is damaged)";
// Packs bytes as a zlib stream; a failure says why it cannot.
using Deflate = std::function<Result<std::string>(std::string_view bytes)>;

// The text of a text chunk as it is stored: a zlib stream (a zTXt's always is,
// an iTXt's may be) or the text itself.
struct PngText {
    bool packed;
    std::string_view text;
};

// The text of `chunk` when it is a text chunk named `keyword`; none for any
// other chunk. One so named whose fields do not read fails, "is damaged".
std::optional<Result<PngText>> TextIn(const PngChunk& chunk, std::string_view keyword);

// `png` with a zTXt chunk named `keyword` right after its header, holding
// `packed`, a text packed as a zlib stream.
Result<std::string> WithPackedText(std::string_view png, std::string_view keyword, std::string_view packed);
