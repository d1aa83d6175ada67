/*
 * Plays a run once and keeps a packed picture for each moment, from which any moment's screen can
 * be rebuilt. Make resets the platform and the game, then lets a key-read observer call
 * Making::AtMoment, which compares the screen with a copy of the last one and appends to the
 * film's time, frame and packed arrays in step, so one moment number indexes both times and
 * frames. Pack writes the runs that Unpack reads, and both must walk a rectangle in the same
 * order. Picture starts at the nearest key frame at or before a moment and lays each later
 * rectangle over it.
 */
#include "runs/RunFilm.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <optional>
#include <utility>

#include "runs/GameCheck.h"
#include "screen/Platform.h"

namespace {

// The pixel limit alone would not do: a seek visits each frame since the key frame, even those
// that changed nothing.
constexpr std::size_t kMostMomentsBetweenKeyFrames = 256;
constexpr std::size_t kMostPixelsBetweenKeyFrames = 4 * RunFilm::kPixels;

constexpr ScreenArea kWholeScreen{0, 0, Screen::kWidth, Screen::kHeight};

std::size_t Width(ScreenArea area) { return static_cast<std::size_t>(area.right - area.left); }
std::size_t PixelsIn(ScreenArea area) {
    // Empty is asked first, as the casts would turn a negative side into a huge count.
    return area.Empty() ? 0 : Width(area) * static_cast<std::size_t>(area.bottom - area.top);
}
std::size_t At(int x, int y) { return static_cast<std::size_t>(y) * Screen::kWidth + static_cast<std::size_t>(x); }

// The smallest rectangle within `area` that holds every pixel where `now` and
// `before` differ; empty when none does.
ScreenArea Differing(const std::uint8_t* now, const std::uint8_t* before, ScreenArea area) {
    // Starts inside out, so that the first differing row sets all four edges through min and max.
    ScreenArea found{area.right, area.bottom, area.left, area.top};
    for (int y = area.top; y < area.bottom; ++y) {
        const std::size_t row = At(area.left, y);
        // Besides saving time, this ensures that the two scans below meet a differing pixel before
        // they leave the area.
        if (std::memcmp(now + row, before + row, Width(area)) == 0) continue;
        int left = area.left, right = area.right;
        while (now[At(left, y)] == before[At(left, y)]) ++left;
        while (now[At(right - 1, y)] == before[At(right - 1, y)]) --right;
        found = {std::min(found.left, left), std::min(found.top, y), std::max(found.right, right), y + 1};
    }
    return found.Empty() ? ScreenArea{} : found;
}

void CopyArea(const std::uint8_t* from, std::uint8_t* to, ScreenArea area) {
    for (int y = area.top; y < area.bottom; ++y)
        std::memcpy(to + At(area.left, y), from + At(area.left, y), Width(area));
}

// A run of one colour in a byte: its length in the top four bits and the
// colour in the bottom four. A length of 0 there means a longer run, whose
// length less kLongRun follows, seven bits a byte, the lowest first.
constexpr std::size_t kLongRun = 16;
constexpr std::uint8_t kMoreBytes = 0x80;

// Length 5 of colour 3 packs as 0x53. Length 300 packs as 0x03, then the rest, 284, as 0x9C 0x02.
// The length must not be 0, which would read as a long run, and the colour must be below 16 or it
// would spill into the length bits.
void PackRun(std::uint8_t colour, std::size_t length, std::vector<std::uint8_t>& packed) {
    if (length < kLongRun) {
        packed.push_back(static_cast<std::uint8_t>(length << 4 | colour));
        return;
    }
    packed.push_back(colour);
    std::size_t rest = length - kLongRun;
    for (; rest >= kMoreBytes; rest >>= 7) packed.push_back(static_cast<std::uint8_t>((rest & 0x7F) | kMoreBytes));
    packed.push_back(static_cast<std::uint8_t>(rest));
}

// The pixels of `area` row by row, as runs that go on from one row to the next.
void Pack(const std::uint8_t* pixels, ScreenArea area, std::vector<std::uint8_t>& packed) {
    // An empty area packs to no bytes at all; its frame still gets an offset, which the next frame
    // then shares.
    if (area.Empty()) return;
    std::uint8_t colour = pixels[At(area.left, area.top)];
    std::size_t length = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        const std::uint8_t* row = pixels + At(area.left, y);
        const std::uint8_t* const end = row + Width(area);
        while (row < end) {
            const std::uint8_t* same = row;
            while (same < end && *same == colour) ++same;
            length += static_cast<std::size_t>(same - row);
            row = same;
            // The run stays open at a row's end, since the next row may go on with the same
            // colour; there is also no pixel here to take a new colour from.
            if (row == end) break;
            PackRun(colour, length, packed);
            colour = *row;
            length = 0;
        }
    }
    PackRun(colour, length, packed);
}

// Unpacks the runs from `packed` into `area` of `pixels`.
void Unpack(const std::uint8_t* packed, ScreenArea area, std::uint8_t* pixels) {
    const std::size_t width = Width(area);
    std::uint8_t* row = pixels + At(area.left, area.top);
    std::size_t column = 0;
    // The packed bytes have no end mark: the area's pixel count alone ends the loop, so the runs
    // must add up to it exactly, as those from Pack do.
    for (std::size_t left = PixelsIn(area); left > 0;) {
        const std::uint8_t colour = *packed & 0x0F;
        std::size_t length = *packed++ >> 4;
        if (length == 0) {
            std::size_t rest = 0;
            for (int shift = 0;; shift += 7) {
                const std::uint8_t byte = *packed++;
                rest |= static_cast<std::size_t>(byte & 0x7F) << shift;
                if ((byte & kMoreBytes) == 0) break;
            }
            length = kLongRun + rest;
        }
        left -= length;
        // A run may cross rows: in an area 10 wide, 15 pixels from column 7 are written as 3, 10
        // and 2. The column counts from the area's left edge, while the row steps by the whole
        // screen's width.
        while (length > 0) {
            const std::size_t here = std::min(length, width - column);
            std::memset(row + column, colour, here);
            column += here;
            length -= here;
            if (column == width) {
                row += Screen::kWidth;
                column = 0;
            }
        }
    }
}

}  // namespace

// The film as the replay goes, moment by moment, with the screen as it was
// shown at the last one to tell what each moment changed.
struct RunFilm::Making {
    RunFilm& film;
    StateFields (*state)();
    const Screen& screen;
    std::vector<std::uint8_t> shown = std::vector<std::uint8_t>(kPixels);
    std::uint64_t version = 0;
    std::size_t pixelsSinceKeyFrame = 0;
    TextScreens screens{};

    void AtMoment(bool textScreen) {
        const std::size_t moment = film.times_.size();
        film.times_.push_back(DelayTotal());
        if (const std::optional<TextScreen> waitsOn = screens.AtKeyRead(textScreen, state)) {
            film.marks_.push_back({moment, *waitsOn});
        }

        const std::uint8_t* const now = screen.Pixels().data();
        // The screen's own record of changes narrows the comparison, and pixels redrawn in the
        // same colour then drop out.
        const ScreenArea changed = Differing(now, shown.data(), screen.ChangedSince(version));
        version = screen.Version();
        const std::size_t pixels = PixelsIn(changed);
        // The first moment has nothing to build on. A change of the whole screen costs the same
        // either way, so it may as well start a new stretch. At 640 × 480 the pixel limit is
        // 1,228,800: after 1,200,000 changed pixels, a change of 30,000 more makes a key frame.
        const bool keyFrame = film.keyFrames_.empty() ||
                              moment - film.keyFrames_.back() >= kMostMomentsBetweenKeyFrames ||
                              pixelsSinceKeyFrame + pixels > kMostPixelsBetweenKeyFrames || changed == kWholeScreen;
        const ScreenArea kept = keyFrame ? kWholeScreen : changed;
        if (keyFrame) {
            film.keyFrames_.push_back(moment);
            pixelsSinceKeyFrame = 0;
        } else {
            pixelsSinceKeyFrame += pixels;
        }
        CopyArea(now, shown.data(), kept);
        const auto edge = [](int at) { return static_cast<std::uint16_t>(at); };
        // The offset is taken before Pack appends, so it is where this moment's runs begin.
        film.frames_.push_back(
            {film.packed_.size(), edge(kept.left), edge(kept.top), edge(kept.right), edge(kept.bottom)});
        Pack(now, kept, film.packed_);
    }
};

Result<RunFilm> RunFilm::Make(const SessionGame& game, std::vector<Key> keys) {
    ResetPlatform();
    game.reset();
    const Screen& screen = ActiveScreen();
    screen.TrackChanges();
    RunFilm film;
    Making making{film, game.state, screen};
    TypeAhead(std::move(keys));
    ObserveKeyReads([&making](bool textScreen) { making.AtMoment(textScreen); });
    const RunOutcome outcome = PlayUntilStopped(game.play);
    // The observer refers to `making`, which lives only in this call, so it is taken off before
    // any return.
    ObserveKeyReads(nullptr);
    if (!outcome.fault.empty()) return Failure{outcome.fault};
    // The game ends itself only right after reading a key: its end is the
    // moment after that key.
    if (outcome.ended) making.AtMoment(false);
    film.ended_ = outcome.ended;
    film.keys_ = KeysRead();
    film.endCheck_ = CheckOf(game.state(), screen).hash;
    // Grown as the replay went, a film is kept as long as the run is watched.
    film.times_.shrink_to_fit();
    film.frames_.shrink_to_fit();
    film.keyFrames_.shrink_to_fit();
    film.packed_.shrink_to_fit();
    return film;
}

void RunFilm::Picture(std::size_t moment, std::span<std::uint8_t, kPixels> into) const {
    // With key frames at 0, 256 and 300, moment 280 starts from 256. Moment 0 is a key frame in
    // every film with moments, so there is one to step back to; `moment` must be below Moments().
    // The key frame covers the whole screen, so what `into` held before doesn't matter.
    const auto keyFrame = std::upper_bound(keyFrames_.begin(), keyFrames_.end(), moment) - 1;
    for (std::size_t m = *keyFrame; m <= moment; ++m) {
        const Frame& frame = frames_[m];
        Unpack(packed_.data() + frame.packed, {frame.left, frame.top, frame.right, frame.bottom}, into.data());
    }
}

void RunFilm::Thumbnail(std::size_t moment, std::span<std::uint8_t, kThumbnailPixels> into) const {
    std::vector<std::uint8_t> picture(kPixels);
    Picture(moment, std::span<std::uint8_t, kPixels>(picture));
    ShrinkPicture(std::span<const std::uint8_t, kPixels>(picture), into);
}

std::size_t RunFilm::Bytes() const {
    // Capacities rather than sizes, so that room reserved but not used counts too.
    return sizeof(RunFilm) + keys_.capacity() * sizeof(Key) + times_.capacity() * sizeof(std::uint64_t) +
           marks_.capacity() * sizeof(FilmMark) + frames_.capacity() * sizeof(Frame) +
           keyFrames_.capacity() * sizeof(std::size_t) + packed_.capacity();
}

void ShrinkPicture(std::span<const std::uint8_t, RunFilm::kPixels> picture,
                   std::span<std::uint8_t, RunFilm::kThumbnailPixels> into) {
    constexpr int kScale = RunFilm::kThumbnailScale;
    for (int y = 0; y < RunFilm::kThumbnailHeight; ++y) {
        for (int x = 0; x < RunFilm::kThumbnailWidth; ++x) {
            std::array<int, 16> count{};
            for (int dy = 0; dy < kScale; ++dy) {
                for (int dx = 0; dx < kScale; ++dx) ++count[picture[At(x * kScale + dx, y * kScale + dy)] & 0x0F];
            }
            // Black gives way to the first other colour present, however few its pixels: 13 black
            // and 3 of colour 7 give 7. Among the others the larger count wins, and a tie keeps
            // the lower index.
            std::size_t colour = 0;
            for (std::size_t c = 1; c < count.size(); ++c) {
                if (count[c] > count[colour] || (colour == 0 && count[c] > 0)) colour = c;
            }
            into[static_cast<std::size_t>(y) * RunFilm::kThumbnailWidth + static_cast<std::size_t>(x)] =
                static_cast<std::uint8_t>(colour);
        }
    }
}
