#include "formats/GifEncoder.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "screen/Palette.h"

namespace {

constexpr int kPrimaryBits = 8;
constexpr int kPaletteBits = 4;
constexpr int kFewestBits = 2;  // GIF codes no frame with fewer
static_assert(std::size_t{1} << kPaletteBits == kPalette.size());

// The palette's colours in the colour table's order: the most used first, as
// the frames of a whole game (examples/win.keys) change pixels to them, so that
// most frames need only two or three bits a pixel. Fixed rather than counted
// for each run, so that a GIF's start is written before its frames are known.
constexpr std::array<std::size_t, kPalette.size()> kTableOrder = {0, 11, 1, 4, 9, 8, 10, 3, 2, 5, 6, 7, 12, 13, 14, 15};

int WriteToString(GifFileType* gif, const GifByteType* bytes, int length) {
    static_cast<std::string*>(gif->UserData)
        ->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
    return length;
}

struct CloseGif {
    void operator()(GifFileType* gif) const {
        int error = 0;
        EGifCloseFile(gif, &error);
    }
};

struct FreeMap {
    void operator()(ColorMapObject* map) const { GifFreeMapObject(map); }
};

using ColourMap = std::unique_ptr<ColorMapObject, FreeMap>;

Failure Failed(const char* what) { return Failure{std::string("GIF encoding failed: ") + what}; }

Status Check(int status, const char* what) {
    if (status != GIF_OK) return Failed(what);
    return Ok();
}

// An encoder writing into `bytes`.
Result<std::unique_ptr<GifFileType, CloseGif>> OpenGif(std::string& bytes) {
    int error = 0;
    std::unique_ptr<GifFileType, CloseGif> gif(EGifOpen(&bytes, WriteToString, &error));
    if (!gif) return Failed("cannot start");
    return gif;
}

// The encoder's last bytes.
Status CloseGifFile(std::unique_ptr<GifFileType, CloseGif> gif) {
    int error = 0;
    if (EGifCloseFile(gif.release(), &error) != GIF_OK) return Failed("the end");
    return Ok();
}

// A frame's pixel values: its changed pixels as their colours' entries in the
// table; those that stay as they were either way, as their colour or as
// `transparent`, which lets the frames before show through.
struct Coded {
    std::vector<GifPixelType> values;
    int transparent;
    int bits;  // the fewest that hold every value
};

enum class KeptAs {
    Transparent,  // long runs of one value where little changed
    Run,          // their colour where that carries on the run before them
    Colour,       // no transparency at all, as for a screen changed nearly whole
};

Coded CodeFrame(const GifFrame& frame, const std::array<std::uint8_t, kPalette.size()>& entry, int transparent,
                KeptAs kept) {
    Coded coded{std::vector<GifPixelType>(frame.pixels.size()), NO_TRANSPARENT_COLOR, kFewestBits};
    int highest = 0;
    for (std::size_t i = 0; i < coded.values.size(); ++i) {
        const std::uint8_t pixel = frame.pixels[i];
        const GifPixelType colour = entry[pixel & ~kGifKept];
        const bool seeThrough =
            (pixel & kGifKept) != 0 &&
            (kept == KeptAs::Transparent || (kept == KeptAs::Run && (i == 0 || coded.values[i - 1] != colour)));
        coded.values[i] = seeThrough ? static_cast<GifPixelType>(transparent) : colour;
        if (seeThrough) coded.transparent = transparent;
        highest = std::max<int>(highest, coded.values[i]);
    }
    coded.bits = std::max(kFewestBits, static_cast<int>(std::bit_width(static_cast<unsigned>(highest))));
    return coded;
}

// giflib codes a frame's pixels with as many bits as its global table has
// entries. The table written into the file stays whole; each frame is coded
// with one of just the bits it needs, set in its place while it is written.
Status PutImage(GifFileType& gif, const GifFrame& frame, const Coded& coded, ColorMapObject* table,
                const std::vector<ColourMap>& coding) {
    gif.SColorMap = coding[static_cast<std::size_t>(coded.bits)].get();
    int status = EGifPutImageDesc(&gif, frame.left, frame.top, frame.width, frame.height, false, nullptr);
    for (int y = 0; status == GIF_OK && y < frame.height; ++y) {
        status = EGifPutLine(&gif,
                             const_cast<GifPixelType*>(coded.values.data()) +
                                 static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width),
                             frame.width);
    }
    gif.SColorMap = table;
    return Check(status, "pixels");
}

// The bytes a frame's pixels take, coded into a GIF of their own.
Result<std::size_t> CodedSize(const GifFrame& frame, const Coded& coded, const std::vector<ColourMap>& coding) {
    std::string bytes;
    Result<std::unique_ptr<GifFileType, CloseGif>> gif = OpenGif(bytes);
    if (!gif) return Failure{gif.error()};
    ColorMapObject* const table = coding[static_cast<std::size_t>(coded.bits)].get();
    if (Status put = Check(EGifPutScreenDesc(gif->get(), frame.width, frame.height, kPrimaryBits, 0, table), "screen");
        !put) {
        return Failure{put.error()};
    }
    if (Status put = PutImage(**gif, {0, 0, frame.width, frame.height, {}, 0}, coded, (*gif)->SColorMap, coding);
        !put) {
        return Failure{put.error()};
    }
    if (Status closed = CloseGifFile(std::move(*gif)); !closed) return Failure{closed.error()};
    return bytes.size();
}

// Writes one frame, its pixels coded whichever way comes out smallest.
Status PutFrame(GifFileType& gif, const GifFrame& frame, const std::array<std::uint8_t, kPalette.size()>& entry,
                const std::vector<ColourMap>& coding) {
    std::array<bool, kPalette.size()> used{};
    bool anyKept = false;
    for (const std::uint8_t pixel : frame.pixels) {
        if ((pixel & kGifKept) != 0) {
            anyKept = true;
        } else {
            used[entry[pixel]] = true;
        }
    }
    // The first entry that the changed pixels do not use.
    const auto unused = std::find(used.begin(), used.end(), false);
    Coded best = CodeFrame(frame, entry, NO_TRANSPARENT_COLOR, KeptAs::Colour);
    if (anyKept && unused != used.end()) {
        const int transparent = static_cast<int>(unused - used.begin());
        Result<std::size_t> smallest = CodedSize(frame, best, coding);
        if (!smallest) return Failure{smallest.error()};
        for (const KeptAs kept : {KeptAs::Transparent, KeptAs::Run}) {
            Coded coded = CodeFrame(frame, entry, transparent, kept);
            const Result<std::size_t> size = CodedSize(frame, coded, coding);
            if (!size) return Failure{size.error()};
            if (*size < *smallest) {
                *smallest = *size;
                best = std::move(coded);
            }
        }
    }

    const GraphicsControlBlock control{DISPOSE_DO_NOT, false, static_cast<int>(frame.delay), best.transparent};
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    if (Status put =
            Check(EGifPutExtension(&gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension), "delay");
        !put) {
        return put;
    }
    return PutImage(gif, frame, best, gif.SColorMap, coding);
}

// Played over and over: the application extension that browsers read for it.
Status PutLooping(GifFileType& gif) {
    static constexpr GifByteType kLooping[] = "NETSCAPE2.0";
    static constexpr GifByteType kForever[] = {1, 0, 0};
    if (EGifPutExtensionLeader(&gif, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
        EGifPutExtensionBlock(&gif, sizeof kLooping - 1, kLooping) != GIF_OK ||
        EGifPutExtensionBlock(&gif, sizeof kForever, kForever) != GIF_OK || EGifPutExtensionTrailer(&gif) != GIF_OK) {
        return Failed("loop");
    }
    return Ok();
}

}  // namespace

struct GifWriter::Encoder {
    Encoder(int w, int h, GifSink taker) : width(w), height(h), sink(std::move(taker)) {}

    // The GIF's start: its screen, its colour table and its looping.
    Status Start() {
        for (std::size_t i = 0; i < kTableOrder.size(); ++i) {
            const Rgb& rgb = kPalette[kTableOrder[i]];
            colours[i] = {rgb.r, rgb.g, rgb.b};
            entry[kTableOrder[i]] = static_cast<std::uint8_t>(i);
        }
        // The first 2^bits colours as a table, for each number of bits a frame may be coded with.
        for (int bits = 0; bits <= kPaletteBits; ++bits) {
            if (bits < kFewestBits) {
                coding.emplace_back();
                continue;
            }
            coding.emplace_back(GifMakeMapObject(1 << bits, colours));
            if (!coding.back()) return Failed("no colour table");
        }
        Result<std::unique_ptr<GifFileType, CloseGif>> opened = OpenGif(bytes);
        if (!opened) return Failure{opened.error()};
        gif = std::move(*opened);
        EGifSetGifVersion(gif.get(), true);
        if (Status put = Check(EGifPutScreenDesc(gif.get(), width, height, kPrimaryBits, 0, coding[kPaletteBits].get()),
                               "screen");
            !put) {
            return put;
        }
        return PutLooping(*gif);
    }

    // What giflib has written so far goes to the sink; a failure of either stays.
    Status Sent(Status written) {
        if (written && !bytes.empty()) written = sink(bytes);
        bytes.clear();
        if (!written) failed = Failure{written.error()};
        return written;
    }

    const int width, height;
    const GifSink sink;
    std::array<std::uint8_t, kPalette.size()> entry{};  // each palette colour's place in the table
    GifColorType colours[kPalette.size()]{};
    std::vector<ColourMap> coding;
    std::string bytes;                           // written by giflib, not yet taken by the sink
    std::unique_ptr<GifFileType, CloseGif> gif;  // after `bytes`, which its closing writes into
    std::optional<Failure> failed;
};

GifWriter::GifWriter(int width, int height, GifSink sink)
    : encoder_(std::make_unique<Encoder>(width, height, std::move(sink))) {}

GifWriter::~GifWriter() = default;

Status GifWriter::Put(const GifFrame& frame) {
    Encoder& e = *encoder_;
    if (e.failed) return *e.failed;
    Status written = e.gif ? Ok() : e.Start();
    if (written) written = PutFrame(*e.gif, frame, e.entry, e.coding);
    return e.Sent(std::move(written));
}

Status GifWriter::Finish() {
    Encoder& e = *encoder_;
    if (e.failed) return *e.failed;
    Status written = e.gif ? Ok() : e.Start();
    if (written) written = CloseGifFile(std::move(e.gif));
    return e.Sent(std::move(written));
}
