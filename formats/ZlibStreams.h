#pragma once
// zlib's inflate and deflate, as formats/PngText.h takes them: the native
// build's way to pack and unpack a picture's text.
#include <cstddef>
#include <string>
#include <string_view>

#include "formats/PngText.h"
#include "messages/Result.h"

// An Inflate (formats/PngText.h).
Status ZlibInflate(std::string_view packed, const TextPieces& each);

// A Deflate, at zlib's usual level.
Result<std::string> ZlibDeflate(std::string_view bytes);
