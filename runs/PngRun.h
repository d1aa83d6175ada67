#pragma once
// A run carried in a picture: written into a zoklad-run chunk (zTXt) of the
// picture of where it led, and read back from that chunk (zTXt, or iTXt packed
// or not) of a PNG that is whole and sound, chunk by chunk, every CRC right, up
// to its IEND. What packs and unpacks the run is another's (formats/PngText.h):
// natively it is passed in; the page packs and unpacks between the steps below,
// since its own way to do so, the browser's, answers only later.
#include <cstddef>
#include <string>
#include <string_view>

#include "formats/PngText.h"
#include "messages/Result.h"
#include "runs/RunFile.h"

// The keyword of the text chunk that holds the run.
inline constexpr std::string_view kRunChunkKeyword = "zoklad-run";

// The most a picture's run may take, unpacked; the picture itself may take a
// little more than that packed (deflate grows what it cannot shrink by a few
// bytes in a thousand) and its pixels, a megabyte at most.
inline constexpr std::size_t kMostRunBytes = std::size_t{64} << 20;
inline constexpr const char* kMostRunText = "64 MiB";
inline constexpr std::size_t kMostPictureBytes = kMostRunBytes + (std::size_t{4} << 20);

// The picture `png` carrying `run`, packed by `deflate`; as it is for an empty run.
Result<std::string> WithRun(std::string_view png, std::string_view run, const Deflate& deflate);
// The picture `png` carrying a run already packed as a zlib stream.
Result<std::string> WithPackedRun(std::string_view png, std::string_view packed);

// Hands `each` the run's text a piece at a time as it unpacks, once the
// picture is found whole and sound: the text is never held whole. A damaged or
// cut-short PNG, one without the chunk, a chunk that does not unpack, and a
// run longer than kMostRunBytes each fail in one line that starts with
// `source`; a failure of `each` comes back as it is.
Status RunInPng(std::string_view png, std::string_view source, const Inflate& inflate, const TextPieces& each);

// The same in two steps, for the page, whose unpacking (the browser's) answers
// only later and whole. The first: the run chunk's text, packed or not, in a
// picture that is whole and sound.
Result<PngText> RunChunkIn(std::string_view png, std::string_view source);
// The second: the run's text from what its packed text unpacked to, stopped
// once past kMostRunBytes.
Result<std::string> UnpackedRun(Result<std::string> unpacked, std::string_view source);

// A key file as a run: the run a picture carries, or the file's own text.
Result<RunScript> ReadRun(std::string_view bytes, std::string_view source, const Inflate& inflate);
