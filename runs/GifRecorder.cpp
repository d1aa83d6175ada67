#include "runner/RunGif.h"

#include <gif_lib.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cmath>
#include <iterator>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>

#include "screen/Palette.h"
#include "window/Pacer.h"

namespace {

constexpr double kMicrosecondsPerDelay = 10000;  // GIF's delays count hundredths of a second
// Browsers show a frame of a shorter delay for 100 ms.
constexpr long kShortestDelay = 2;
// As long as a window holds a text screen, at speed 1.
constexpr double kHeldScreenMicroseconds = std::chrono::duration<double, std::micro>(Pacer::kTextScreenHold).count();
constexpr int kPrimaryBits = 8;
constexpr int kPaletteBits = 4;
constexpr int kFewestBits = 2;  // GIF codes no frame with fewer
static_assert(std::size_t{1} << kPaletteBits == kPalette.size());

using Colours = GifColorType[kPalette.size()];

long Delays(double microseconds) { return std::lround(microseconds / kMicrosecondsPerDelay); }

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

void Check(int status, const char* what) {
    if (status != GIF_OK) throw std::runtime_error(std::string("GIF encoding failed: ") + what);
}

// The first 2^bits colours as a table.
std::unique_ptr<ColorMapObject, FreeMap> MapOf(const Colours& colours, int bits) {
    std::unique_ptr<ColorMapObject, FreeMap> map(GifMakeMapObject(1 << bits, colours));
    if (!map) throw std::runtime_error("GIF encoding failed: no colour table");
    return map;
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
void PutImage(GifFileType& gif, const GifFrame& frame, const Coded& coded, ColorMapObject* table,
              const std::vector<std::unique_ptr<ColorMapObject, FreeMap>>& coding) {
    gif.SColorMap = coding[static_cast<std::size_t>(coded.bits)].get();
    int status = EGifPutImageDesc(&gif, frame.left, frame.top, frame.width, frame.height, false, nullptr);
    for (int y = 0; status == GIF_OK && y < frame.height; ++y) {
        status = EGifPutLine(&gif,
                             const_cast<GifPixelType*>(coded.values.data()) +
                                 static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width),
                             frame.width);
    }
    gif.SColorMap = table;
    Check(status, "pixels");
}

// The bytes a frame's pixels take, coded into a GIF of their own.
std::size_t CodedSize(const GifFrame& frame, const Coded& coded,
                      const std::vector<std::unique_ptr<ColorMapObject, FreeMap>>& coding) {
    std::string bytes;
    int error = 0;
    std::unique_ptr<GifFileType, CloseGif> gif(EGifOpen(&bytes, WriteToString, &error));
    if (!gif) throw std::runtime_error("GIF encoding failed: cannot start");
    ColorMapObject* const table = coding[static_cast<std::size_t>(coded.bits)].get();
    Check(EGifPutScreenDesc(gif.get(), frame.width, frame.height, kPrimaryBits, 0, table), "screen");
    PutImage(*gif, {0, 0, frame.width, frame.height, {}, 0}, coded, gif->SColorMap, coding);
    if (EGifCloseFile(gif.release(), &error) != GIF_OK) throw std::runtime_error("GIF encoding failed: the end");
    return bytes.size();
}

// Writes one frame, its pixels coded whichever way comes out smallest.
void Put(GifFileType& gif, const GifFrame& frame, const std::array<std::uint8_t, kPalette.size()>& entry,
         const std::vector<std::unique_ptr<ColorMapObject, FreeMap>>& coding) {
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
        std::size_t smallest = CodedSize(frame, best, coding);
        for (const KeptAs kept : {KeptAs::Transparent, KeptAs::Run}) {
            Coded coded = CodeFrame(frame, entry, transparent, kept);
            const std::size_t size = CodedSize(frame, coded, coding);
            if (size < smallest) {
                smallest = size;
                best = std::move(coded);
            }
        }
    }

    const GraphicsControlBlock control{DISPOSE_DO_NOT, false, static_cast<int>(frame.delay), best.transparent};
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    Check(EGifPutExtension(&gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension), "delay");
    PutImage(gif, frame, best, gif.SColorMap, coding);
}

}  // namespace

GifRecorder::GifRecorder(Backend& inner, const Screen& screen, double speed)
    : inner_(inner), screen_(screen), speed_(speed) {}

void GifRecorder::Pause(double iterations) {
    Film();
    clock_ += iterations / speed_;
    inner_.Pause(iterations);
}

void GifRecorder::LingerOnTextScreen() {
    Hold(kHeldScreenMicroseconds);
    inner_.LingerOnTextScreen();
}

void GifRecorder::Hold(double microseconds) {
    Film();
    clock_ += microseconds / speed_;
}

// The screen as it is now shows from the clock's time on.
void GifRecorder::Film() {
    // Most pauses follow a change, but some follow none, and a change may leave
    // the pixels as they were.
    if (filming_ && screen_.Version() == filmedVersion_) return;
    filmedVersion_ = screen_.Version();
    const auto& now = screen_.Pixels();
    if (filming_ && std::equal(now.begin(), now.end(), filmed_.begin())) return;
    const long at = Delays(clock_);
    if (!filming_) {
        filmedSince_ = at;
    } else if (at - filmedSince_ >= kShortestDelay) {
        Emit(at);
    }
    // Otherwise the change came too soon after the frame began, and replaces what
    // that frame shows.
    filmed_.assign(now.begin(), now.end());
    filming_ = true;
}

// Ends the frame being filmed, shown until `until`.
void GifRecorder::Emit(long until) {
    const long delay = until - filmedSince_;
    filmedSince_ = until;
    if (!frames_.empty() && filmed_ == shown_) {
        frames_.back().delay += delay;
        return;
    }
    const bool first = frames_.empty();
    // The rows that changed, found a row at a time, then the columns within them.
    constexpr auto kRow = static_cast<std::size_t>(Screen::kWidth);
    const auto rowChanged = [&](int y) {
        const std::size_t at = static_cast<std::size_t>(y) * kRow;
        return first || !std::equal(filmed_.begin() + static_cast<std::ptrdiff_t>(at),
                                    filmed_.begin() + static_cast<std::ptrdiff_t>(at + kRow),
                                    shown_.begin() + static_cast<std::ptrdiff_t>(at));
    };
    int top = 0, bottom = Screen::kHeight - 1;
    while (!rowChanged(top)) ++top;
    while (!rowChanged(bottom)) --bottom;
    int left = Screen::kWidth, right = -1;
    for (int y = top; y <= bottom; ++y) {
        const std::size_t row = static_cast<std::size_t>(y) * kRow;
        const auto changed = [&](int x) {
            return first || filmed_[row + static_cast<std::size_t>(x)] != shown_[row + static_cast<std::size_t>(x)];
        };
        for (int x = 0; x < left; ++x) {
            if (changed(x)) {
                left = x;
                break;
            }
        }
        for (int x = Screen::kWidth - 1; x > right; --x) {
            if (changed(x)) {
                right = x;
                break;
            }
        }
    }
    GifFrame frame{left, top, right - left + 1, bottom - top + 1, {}, delay};
    frame.pixels.reserve(static_cast<std::size_t>(frame.width) * static_cast<std::size_t>(frame.height));
    for (int y = top; y <= bottom; ++y) {
        for (int x = left; x <= right; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * Screen::kWidth + x;
            const bool kept = !first && filmed_[i] == shown_[i];
            frame.pixels.push_back(static_cast<std::uint8_t>(filmed_[i] | (kept ? kGifKept : 0)));
        }
    }
    frames_.push_back(std::move(frame));
    shown_ = filmed_;
}

std::string GifRecorder::Finish() {
    Film();
    const long end = Delays(clock_ + kHeldScreenMicroseconds / speed_);
    Emit(std::max(end, filmedSince_ + kShortestDelay));

    // The colour table in order of how many frames change pixels to each colour:
    // a frame that uses only the first few can be coded with fewer bits a pixel.
    std::array<std::pair<long, int>, kPalette.size()> popularity{};
    for (std::size_t colour = 0; colour < kPalette.size(); ++colour) popularity[colour] = {0, static_cast<int>(colour)};
    for (const GifFrame& frame : frames_) {
        std::array<bool, kPalette.size()> used{};
        for (const std::uint8_t pixel : frame.pixels) {
            if ((pixel & kGifKept) == 0) used[pixel] = true;
        }
        for (std::size_t colour = 0; colour < used.size(); ++colour) popularity[colour].first -= used[colour];
    }
    std::sort(popularity.begin(), popularity.end());
    std::array<std::uint8_t, kPalette.size()> entry{};  // each palette colour's place in the table
    GifColorType colours[kPalette.size()];
    for (std::size_t i = 0; i < popularity.size(); ++i) {
        const Rgb& rgb = kPalette[static_cast<std::size_t>(popularity[i].second)];
        colours[i] = {rgb.r, rgb.g, rgb.b};
        entry[static_cast<std::size_t>(popularity[i].second)] = static_cast<std::uint8_t>(i);
    }

    std::string bytes;
    int error = 0;
    std::unique_ptr<GifFileType, CloseGif> gif(EGifOpen(&bytes, WriteToString, &error));
    if (!gif) throw std::runtime_error("GIF encoding failed: cannot start");
    EGifSetGifVersion(gif.get(), true);
    Check(EGifPutScreenDesc(gif.get(), Screen::kWidth, Screen::kHeight, kPrimaryBits, 0,
                            MapOf(colours, kPaletteBits).get()),
          "screen");

    // Played over and over: the application extension that browsers read for it.
    static constexpr GifByteType kLooping[] = "NETSCAPE2.0";
    static constexpr GifByteType kForever[] = {1, 0, 0};
    Check(EGifPutExtensionLeader(gif.get(), APPLICATION_EXT_FUNC_CODE), "loop");
    Check(EGifPutExtensionBlock(gif.get(), sizeof kLooping - 1, kLooping), "loop");
    Check(EGifPutExtensionBlock(gif.get(), sizeof kForever, kForever), "loop");
    Check(EGifPutExtensionTrailer(gif.get()), "loop");

    std::vector<std::unique_ptr<ColorMapObject, FreeMap>> coding;
    for (int bits = 0; bits <= kPaletteBits; ++bits) {
        coding.push_back(bits < kFewestBits ? nullptr : MapOf(colours, bits));
    }
    for (const GifFrame& frame : frames_) Put(*gif, frame, entry, coding);
    if (EGifCloseFile(gif.release(), &error) != GIF_OK) throw std::runtime_error("GIF encoding failed: the end");
    return bytes;
}
