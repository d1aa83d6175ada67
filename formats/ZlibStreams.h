#pragma once
// zlib's inflate and deflate, as formats/PngText.h takes them: the native
// build's way to pack and unpack a picture's text.
#include <cstddef>
#include <string>
#include <string_view>

#include "messages/Result.h"

// An Inflate (formats/PngText.h).
Result<std::string> ZlibInflate(std::string_view packed, std::size_t most);

// A Deflate, at zlib's usual level.
Result<std::string> ZlibDeflate(std::string_view bytes);
