// The page's pictures that carry runs, read and written by the game's own code
// (formats/ScreenPng.h, runs/PngRun.h), as the program reads and writes its own.
// Only the packing and unpacking are the page's, the browser's, which answer
// later: the page calls the steps on either side of them, and each answer is
// handed back (app/WebHandBack.h).
#include <emscripten.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

#include "app/WebHandBack.h"
#include "formats/PngText.h"
#include "formats/ScreenPng.h"
#include "messages/Messages.h"
#include "runs/PngRun.h"
#include "runs/RunFile.h"
#include "screen/Platform.h"

namespace {

// What the page is told of a picture it has read; page.js has the same numbers.
enum PictureRun : int {
    kRefused = 0,   // the line that says why is handed back
    kToUnpack = 1,  // the run's packed text is handed back, for WebUnpackedRun
    kRead = 2,      // the run's text is handed back, for a link to it
};

// The picture named `name` in the page's lines, as its lines show a path.
std::string Source(const char* name) { return Quoted(name); }

std::string_view Bytes(const char* bytes, int size) { return {bytes, static_cast<std::size_t>(size)}; }

int Refused(const std::string& line) {
    HandBack(line);
    return kRefused;
}

// A run that the link to it will read as it is read here.
int Read(std::string text, const std::string& source) {
    const Result<RunScript> run = ParseRun(text, source);
    if (!run) return Refused(run.error());
    HandBack(std::move(text));
    return kRead;
}

}  // namespace

// The most the page's unpacking may give before it stops: one piece past this
// is enough for WebUnpackedRun to refuse the run.
extern "C" EMSCRIPTEN_KEEPALIVE int WebMostRunBytes() { return static_cast<int>(kMostRunBytes); }

// The run the picture `png` carries, from a picture that is whole and sound.
extern "C" EMSCRIPTEN_KEEPALIVE int WebFindRun(const char* png, int size, const char* name) {
    const std::string source = Source(name);
    const Result<PngText> chunk = RunChunkIn(Bytes(png, size), source);
    if (!chunk) return Refused(chunk.error());
    if (!chunk->packed) return Read(std::string(chunk->text), source);
    HandBackPart(chunk->text);
    return kToUnpack;
}

// What the page's unpacking gave for the run's packed text: `whole` when it
// unpacked, or stopped past WebMostRunBytes().
extern "C" EMSCRIPTEN_KEEPALIVE int WebUnpackedRun(const char* bytes, int size, int whole, const char* name) {
    const std::string source = Source(name);
    Result<std::string> run = UnpackedRun(
        whole != 0 ? Result<std::string>(std::string(Bytes(bytes, size))) : Failure{std::string(kDoesNotUnpack)},
        source);
    if (!run) return Refused(run.error());
    return Read(std::move(*run), source);
}

// The screen as it stands, its rows handed back for the page to pack: asked for
// with the run so far (WebRunSoFar), so that the picture is of where the run
// leads, in the game's own colours whatever the canvas shows.
extern "C" EMSCRIPTEN_KEEPALIVE void WebScreenRows() { HandBack(ScreenRows(ActiveScreen())); }

// The picture of the screen whose rows the page has packed, carrying the run so
// far that it has packed too: 1 with the picture handed back, or 0 with the line
// that says why not.
extern "C" EMSCRIPTEN_KEEPALIVE int WebPictureWithRun(const char* rows, int rowsSize, const char* packed,
                                                      int packedSize) {
    Result<std::string> picture = WithPackedRun(ScreenPngOf(Bytes(rows, rowsSize)), Bytes(packed, packedSize));
    if (!picture) return Refused(picture.error());
    HandBack(std::move(*picture));
    return 1;
}
