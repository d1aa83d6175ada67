#pragma once
// The run a picture carries, read back: the text of its zoklad-run chunk (zTXt,
// or iTXt compressed or not), from a PNG that is whole and sound, chunk by
// chunk, every CRC right, up to its IEND.
#include <cstddef>
#include <string>
#include <string_view>

#include "runner/Result.h"
#include "runner/RunFile.h"

// The most a picture's run may take, unpacked; the picture itself may take a
// little more than that packed (deflate grows what it cannot shrink by a few
// bytes in a thousand) and its pixels, a megabyte at most.
inline constexpr std::size_t kMostRunBytes = std::size_t{64} << 20;
inline constexpr const char* kMostRunText = "64 MiB";
inline constexpr std::size_t kMostPictureBytes = kMostRunBytes + (std::size_t{4} << 20);

inline constexpr std::string_view kPngSignature = "\x89PNG\r\n\x1a\n";

// Whether `bytes` start as a PNG file does.
bool IsPng(std::string_view bytes);

// The run's text. A damaged or cut-short PNG, one without the chunk, a chunk
// that does not unpack, and a run longer than kMostRunBytes each fail in
// one line that starts with `source`.
Result<std::string> RunInPng(std::string_view png, std::string_view source);

// A key file as a run: the run a picture carries, or the file's own text.
Result<RunScript> ReadRun(std::string_view bytes, std::string_view source);
