#pragma once
// A run as an animated GIF, filmed as it plays headless, on the game's own
// clock: each pause shows the screen as the game drew it before the pause, for
// the pause's time divided by the speed, and each text screen is held as a
// window holds it. The frames use the game's 16 colours exactly; each is only
// the change since the last, cropped to its rectangle. Delays are whole
// hundredths of a second, the rounding carried forward so that the total stays
// right, and never under 20 ms (browsers show shorter ones for 100 ms): changes
// closer together are merged into one frame. formats/GifEncoder.h makes the
// frames a GIF, which loops.
#include <cstdint>
#include <vector>

#include "formats/GifEncoder.h"
#include "screen/Backend.h"
#include "screen/Screen.h"

class GifRecorder final : public Backend {
public:
    // Runs on `inner`, which keeps its own pacing (none, headless) and its own
    // ways to stop, and films `screen`.
    GifRecorder(Backend& inner, const Screen& screen, double speed);

    void PumpEvents(KeyBuffer& keys) override { inner_.PumpEvents(keys); }
    void Pause(double iterations) override;
    void AwaitInput(KeyBuffer& keys) override { inner_.AwaitInput(keys); }
    void LingerOnTextScreen() override;

    // The frames, once the run has stopped; its last screen is held as a text
    // screen is before the GIF starts again.
    std::vector<GifFrame> Finish();

private:
    // Palette indices, row by row.
    using Pixels = std::vector<std::uint8_t>;

    void Film();
    void Emit(long until);
    void Hold(double microseconds);

    Backend& inner_;
    const Screen& screen_;
    const double speed_;
    double clock_ = 0;  // the run's paced time so far, in microseconds
    std::vector<GifFrame> frames_;
    Pixels shown_ = Pixels(Screen::kWidth * Screen::kHeight);  // the picture as the frames so far leave it
    // The frame still being filmed: what it shows, and when it started showing.
    bool filming_ = false;
    Pixels filmed_;
    std::uint64_t filmedVersion_ = 0;
    long filmedSince_ = 0;
};
