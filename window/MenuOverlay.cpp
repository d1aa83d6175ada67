#include "window/MenuOverlay.h"

#include <algorithm>
#include <string>
#include <vector>

#include "screen/Screen.h"

namespace {

// The game's colours by the text mode's numbers.
constexpr int kBlack = 0, kBlue = 1, kRed = 4, kGrey = 7, kLightCyan = 11, kYellow = 14, kWhite = 15;
// Enough of the game shows through to say that it waits there.
constexpr int kDimmed = 224;
constexpr int kMargin = 1;  // characters left clear at the left
// The title's line and the hint's are not the menu's.
constexpr int kFrameLines = 2;

constexpr const char* kTitle = "Menu: the game waits";
constexpr const char* kHint = "Up, Down choose; Left, Right, Enter change; Esc goes back to the game";

int Colour(Menu::Line::Kind kind) {
    switch (kind) {
        case Menu::Line::Kind::Heading: return kLightCyan;
        case Menu::Line::Kind::Help: return kGrey;
        default: return kWhite;
    }
}

}  // namespace

const OverlayImage& MenuOverlay::Image(PictureRect picture) {
    if (!Stale(picture)) return image_;
    const int scale = std::max(1, std::min(picture.w / Screen::kWidth, picture.h / Screen::kHeight));
    const int cellW = Screen::kCellWidth * scale, cellH = Screen::kCellHeight * scale;
    const int rows = std::max(1, picture.h / cellH - kFrameLines);
    const std::vector<Menu::Line> lines = menu_.Lines();
    const std::size_t chosen = menu_.Chosen();
    const auto inView = static_cast<std::size_t>(rows);
    if (chosen < top_) top_ = chosen;
    if (chosen >= top_ + inView) top_ = chosen + 1 - inView;
    // A heading just above the chosen line comes into view with it.
    if (top_ == chosen && top_ > 0 && lines[top_ - 1].kind == Menu::Line::Kind::Heading) --top_;

    OverlayCanvas canvas(image_, picture, colours_);
    canvas.Fill(picture, WithAlpha(colours_[kBlack], kDimmed));
    const int left = picture.x + kMargin * cellW, width = picture.w - 2 * kMargin * cellW;
    canvas.Text(left, picture.y, scale, TextFitting(kTitle, width, scale), kYellow);
    for (int row = 0; row < rows && top_ + static_cast<std::size_t>(row) < lines.size(); ++row) {
        const std::size_t at = top_ + static_cast<std::size_t>(row);
        const int y = picture.y + (row + 1) * cellH;
        if (at == chosen) {
            canvas.Fill({picture.x, y, picture.w, cellH}, colours_[menu_.Assigning() ? kRed : kBlue]);
        }
        canvas.Text(left, y, scale, TextFitting(lines[at].text, width, scale), Colour(lines[at].kind));
    }
    canvas.Text(left, picture.y + picture.h - cellH, scale, TextFitting(kHint, width, scale), kGrey);
    drawnVersion_ = menu_.Version();
    drawnPicture_ = picture;
    return image_;
}
