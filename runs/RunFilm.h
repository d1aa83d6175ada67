#pragma once
// A run's film: the run played once headless, and the game kept at each moment
// it read a key, its picture, its time and the key, so that a timeline can show
// any moment at once however long the run is. Moment K is the game after K
// keys: as it is about to read key K + 1, or, after the last key it read, as it
// ended itself (Esc, a fatal fall), if it did. The screen then is the one a
// headless run of the first K keys leaves, what `--at K` writes.
//
// The pictures are kept as a window redraws them: whole at a key frame, and
// between key frames only the rectangle each moment changed, every one packed
// as runs of one colour. A key frame comes at most every 256 moments, and
// sooner once the changes since the last would take a seek through more than
// four screens' worth of pixels: so a seek unpacks at most five screens,
// however long the run, and a run that changes little costs little. What a
// film holds grows with the run's length: 26 bytes a moment for its time, its
// key and where its picture is, and the packed pictures, which grow with what
// the run drew (bench/README.md has the figures).
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "messages/Result.h"
#include "runs/RunSession.h"
#include "runs/TextScreens.h"
#include "screen/Keyboard.h"
#include "screen/Screen.h"

// A text screen, which a timeline marks.
struct FilmMark {
    std::size_t moment;
    TextScreen screen;
};

class RunFilm {
public:
    static constexpr std::size_t kPixels = std::size_t{Screen::kWidth} * Screen::kHeight;
    // A thumbnail is a quarter as wide and as high, 160 × 120.
    static constexpr int kThumbnailScale = 4;
    static constexpr int kThumbnailWidth = Screen::kWidth / kThumbnailScale;
    static constexpr int kThumbnailHeight = Screen::kHeight / kThumbnailScale;
    static constexpr std::size_t kThumbnailPixels = std::size_t{kThumbnailWidth} * kThumbnailHeight;

    // Plays `keys` typed ahead from a fresh start, headless, on the one
    // platform the game has, which it leaves as the replay ends: so a film is
    // made between games. Fails with what a refused screen operation said.
    static Result<RunFilm> Make(const SessionGame& game, std::vector<Key> keys);

    // Moments 0 to Keys().size().
    std::size_t Moments() const { return times_.size(); }
    // The keys the game read, key K (from 0) at moment K, which takes it on to
    // moment K + 1: those typed ahead, or fewer when the game ended itself
    // before they did.
    std::span<const Key> Keys() const { return keys_; }
    // The game's time at a moment: the sum of its pauses so far, in the
    // platform's iterations (1 µs each at speed 1).
    std::uint64_t Time(std::size_t moment) const { return times_[moment]; }
    // Each text screen at the moment it waits for its key, in order.
    std::span<const FilmMark> Marks() const { return marks_; }
    // The game ended itself after its last key: the last moment is its end.
    bool Ended() const { return ended_; }
    // The check of the game as the run leaves it: the state file's "check" of a
    // headless replay of the keys, a share link's &check=.
    std::uint64_t EndCheck() const { return endCheck_; }

    // The screen at `moment` (below Moments()), as palette indices 0-15, row by
    // row from the top left.
    void Picture(std::size_t moment, std::span<std::uint8_t, kPixels> into) const;
    // That picture as ShrinkPicture makes it smaller.
    void Thumbnail(std::size_t moment, std::span<std::uint8_t, kThumbnailPixels> into) const;

    // The bytes the film holds.
    std::size_t Bytes() const;

private:
    struct Making;

    // A moment's picture: the rectangle it changed, whose pixels are packed from
    // `packed` on. A key frame's is the whole screen.
    struct Frame {
        std::size_t packed;
        std::uint16_t left, top, right, bottom;
    };

    std::vector<Key> keys_;
    std::vector<std::uint64_t> times_;
    std::vector<FilmMark> marks_;
    std::vector<Frame> frames_;
    std::vector<std::size_t> keyFrames_;  // the moments of the key frames, in order
    std::vector<std::uint8_t> packed_;
    bool ended_ = false;
    std::uint64_t endCheck_ = 0;
};

// A picture a quarter as wide and as high: each 4 × 4 block the colour that
// most of its pixels that are not black have, and black only where all are, so
// that the game's one-pixel lines and its text still show.
void ShrinkPicture(std::span<const std::uint8_t, RunFilm::kPixels> picture,
                   std::span<std::uint8_t, RunFilm::kThumbnailPixels> into);
