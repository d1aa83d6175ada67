#pragma once
// A run as an animated GIF, filmed as it plays headless, on the game's own
// clock: each pause shows the screen as the game drew it before the pause, for
// the pause's time divided by the speed, and each text screen is held as a
// window holds it. The frames use the game's 16 colours exactly; each is only
// the change since the last, cropped to its rectangle. Delays are whole
// hundredths of a second, the rounding carried forward so that the total stays
// right, and never under 20 ms (browsers show shorter ones for 100 ms): changes
// closer together are merged into one frame. Each frame is written as soon as
// the next one begins, which is when its delay is known, so that a run of any
// length takes no more room than a frame. formats/GifEncoder.h makes the
// frames a GIF, which loops.
#include <cstdint>
#include <optional>
#include <vector>

#include "formats/GifEncoder.h"
#include "messages/Result.h"
#include "runs/GifKeysStrip.h"
#include "screen/Backend.h"
#include "screen/Keyboard.h"
#include "screen/Screen.h"

class GifRecorder final : public Backend {
public:
    // Runs on `inner`, which keeps its own pacing (none, headless) and its own
    // ways to stop, and films `screen`; with `keysRead` (every key the game has
    // read), the keys are shown in a strip under it (runs/GifKeysStrip.h). The
    // GIF goes to `sink` as it is made. A failure to make or write it stops the
    // run at once, for Finish to tell.
    GifRecorder(Backend& inner, const Screen& screen, double speed, const std::vector<Key>* keysRead, GifSink sink);

    void PumpEvents(KeyBuffer& keys) override { inner_.PumpEvents(keys); }
    void Pause(double iterations) override;
    void AwaitInput(KeyBuffer& keys) override { inner_.AwaitInput(keys); }
    void LingerOnTextScreen() override;

    // Once the run has stopped: its last screen, held as a text screen is
    // before the GIF starts again, and the GIF's end. A failure says what
    // failed, whenever in the run it did.
    Status Finish();

private:
    // Palette indices, row by row.
    using Pixels = std::vector<std::uint8_t>;

    void FilmOrStop();
    Status Film();
    Status Emit(long until);
    void Hold(double microseconds);

    Backend& inner_;
    const Screen& screen_;
    const double speed_;
    const std::vector<Key>* const keysRead_;
    std::optional<GifKeysStrip> strip_;
    const int height_;  // the screen's, and the strip's
    GifWriter writer_;
    double clock_ = 0;              // the run's paced time so far, in microseconds
    std::optional<GifFrame> last_;  // the latest frame, not yet written: its delay may still grow
    Pixels shown_;                  // the picture as the frames so far leave it
    // The frame still being filmed: what it shows, and when it started showing.
    bool filming_ = false;
    Pixels filmed_;
    std::uint64_t filmedVersion_ = 0;
    long filmedSince_ = 0;
    std::optional<Failure> failed_;
};
