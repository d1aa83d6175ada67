#include "window/Notices.h"

#include <algorithm>
#include <cstdio>
#include <utility>

#include "screen/Screen.h"

namespace {

// The box lets the picture show through a little, as the timeline does.
constexpr int kBoxAlpha = 216;
// The game's colours: black under its light cyan text, and light red for a
// run gone apart from its checks.
constexpr int kBlack = 0;
constexpr int kText = 11;
constexpr int kProblem = 12;
constexpr const char* kCut = "...";

// As a decimal without trailing zeros: 2, 0.5, 0.015625.
std::string Decimal(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

// `text` in at most `fits` characters: a line too long gives way in the
// middle, past its first word, so that a path keeps its file's name.
std::string Fitted(const std::string& text, std::size_t fits) {
    if (text.size() <= fits) return text;
    const std::size_t cut = std::char_traits<char>::length(kCut);
    if (fits <= cut) return text.substr(0, fits);
    const std::size_t head = std::min(text.find(' ') + 1, (fits - cut) / 2);
    return text.substr(0, head) + kCut + text.substr(text.size() - (fits - cut - head));
}

}  // namespace

std::string SpeedText(double speed) { return "speed " + Decimal(speed) + "x"; }

void Notices::Show(std::string text, Kind kind, int colour, Time now) {
    text_ = std::move(text);
    kind_ = kind;
    colour_ = colour;
    since_ = now;
    ++posted_;
}

void Notices::Paused(bool paused, Time now) {
    if (paused) {
        Show("paused", Kind::Pause, kText, now);
    } else if (kind_ == Kind::Pause && !text_.empty()) {
        text_.clear();
        ++posted_;
    }
}

void Notices::Stepped(Time now) { Show("one step on", Kind::Pause, kText, now); }
void Notices::Speed(double speed, Time now) { Show(SpeedText(speed), Kind::Other, kText, now); }
void Notices::Saved(std::string_view line, Time now) { Show(std::string(line), Kind::Other, kText, now); }
void Notices::Moved(RunnerKey move, Time now) {
    Show(move == RunnerKey::TakeBack ? "move taken back" : "move played again", Kind::Other, kText, now);
}
void Notices::WentApart(std::string_view note, Time now) { Show(std::string(note), Kind::Other, kProblem, now); }
void Notices::GameEnded(std::string_view offer, Time now) { Show(std::string(offer), Kind::Other, kText, now); }

int Notices::Opacity(Time now) const {
    if (text_.empty()) return 0;
    const Time fading = now - since_ - kShown;
    if (fading <= Time::zero()) return OverlayImage::kOpaque;
    if (fading >= kFading) return 0;
    return static_cast<int>(OverlayImage::kOpaque * (kFading - fading) / kFading);
}

std::string_view Notices::Text(Time now) const {
    return Opacity(now) == 0 ? std::string_view() : std::string_view(text_);
}

bool Notices::Stale(PictureRect picture, Time now) const {
    const int opacity = Opacity(now);
    if (opacity != (drawnPosted_ ? image_.opacity : 0)) return true;
    return opacity != 0 && (drawnPosted_ != posted_ || drawnPicture_ != picture);
}

// At the top of the picture, in the middle, the game's text at the picture's
// whole multiple so that it reads alike at every scale.
const OverlayImage* Notices::Image(PictureRect picture, Time now) {
    const int opacity = Opacity(now);
    if (opacity == 0) {
        drawnPosted_.reset();
        return nullptr;
    }
    if (drawnPosted_ != posted_ || drawnPicture_ != picture) {
        const int s = std::max(1, std::min(picture.w / Screen::kWidth, picture.h / Screen::kHeight));
        const int cellWidth = Screen::kCellWidth * s, cellHeight = Screen::kCellHeight * s;
        const int padX = cellWidth, padY = 4 * s;
        const int room = std::max(0, picture.w - 4 * cellWidth) / cellWidth;
        const std::string line = Fitted(text_, static_cast<std::size_t>(room));
        const int w = TextWidth(line, s) + 2 * padX, h = cellHeight + 2 * padY;
        const PictureRect box{picture.x + (picture.w - w) / 2, picture.y + 2 * padY, w, h};
        OverlayCanvas canvas(image_, box, colours_);
        canvas.Fill(box, WithAlpha(colours_[kBlack], kBoxAlpha));
        canvas.Text(box.x + padX, box.y + padY, s, line, colour_);
        drawnPosted_ = posted_;
        drawnPicture_ = picture;
    } else if (image_.opacity != opacity) {
        ++image_.version;
    }
    image_.opacity = opacity;
    return &image_;
}
