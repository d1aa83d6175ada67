#pragma once
// The screen as a PNG image, made with no library: its pixels as indices into
// the game's 16 colours, four bits each, and nothing else. Packing the pixels
// is another's (formats/PngText.h): zlib's natively, the browser's on the page,
// which answers only later, so the page makes the picture in the two steps
// below, around its packing.
#include <string>
#include <string_view>

#include "formats/PngText.h"
#include "messages/Result.h"
#include "screen/Screen.h"

// The pixels as a PNG's image data holds them before packing: each row a filter
// byte (none) and then two pixels a byte, the left one in the high half.
std::string ScreenRows(const Screen& screen);

// The PNG of a screen whose rows (ScreenRows) are `packedRows` packed as a
// zlib stream.
std::string ScreenPngOf(std::string_view packedRows);

// Both steps, the rows packed by `deflate`, whose failure comes back as it is.
Result<std::string> ScreenPng(const Screen& screen, const Deflate& deflate);
