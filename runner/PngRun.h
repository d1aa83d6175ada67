#pragma once
// The run a picture carries, read back: the text of its zoklad-run chunk (zTXt,
// or iTXt compressed or not), from a PNG that is whole and sound, chunk by
// chunk, every CRC right, up to its IEND.
#include <string>
#include <string_view>

#include "runner/Result.h"
#include "runner/RunFile.h"

// Whether `bytes` start as a PNG file does.
bool IsPng(std::string_view bytes);

// The run's text. A damaged or cut-short PNG, one without the chunk, a chunk
// that does not unpack, and a run longer than a key script may be each fail in
// one line that starts with `source`.
Result<std::string> RunInPng(std::string_view png, std::string_view source);

// A key file as a run: the run a picture carries, or the file's own text.
Result<RunScript> ReadRun(std::string_view bytes, std::string_view source);
