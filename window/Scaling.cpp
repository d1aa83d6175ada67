/*
 * Turns scaling modes into names and back through one table, and fits the picture into an output.
 * The largest 4:3 area and whole multiple are worked out first. The mode then picks one or, for
 * Sharp, uses both.
 */
#include "window/Scaling.h"

#include <algorithm>

#include "screen/Screen.h"

namespace {

struct Named {
    Scaling scaling;
    std::string_view name;
};

constexpr Named kNames[] = {{Scaling::Sharp, "sharp"}, {Scaling::Integer, "integer"}, {Scaling::Nearest, "nearest"}};

PictureRect Centred(int w, int h, int width, int height) { return {(width - w) / 2, (height - h) / 2, w, h}; }

// The largest 4:3 area that fits.
PictureRect FourByThree(int width, int height) {
    // Cross-multiplied to stay in whole numbers. At 1920 x 1080, 921600 >= 691200: the height is
    // the limit, giving 1440 x 1080 at x = 240.
    if (width * Screen::kHeight >= height * Screen::kWidth) {
        return Centred(height * Screen::kWidth / Screen::kHeight, height, width, height);
    }
    return Centred(width, width * Screen::kHeight / Screen::kWidth, width, height);
}

// Rounds down, so it is 0 when either side is smaller than the screen's.
int WholeMultiple(int width, int height) { return std::min(width / Screen::kWidth, height / Screen::kHeight); }

}  // namespace

std::optional<Scaling> ScalingNamed(std::string_view name) {
    for (const Named& entry : kNames) {
        if (entry.name == name) return entry.scaling;
    }
    return std::nullopt;
}

std::string_view ScalingName(Scaling scaling) {
    for (const Named& entry : kNames) {
        if (entry.scaling == scaling) return entry.name;
    }
    return {};
}

PictureLayout FitPicture(Scaling scaling, int width, int height) {
    const PictureRect area = FourByThree(width, height);
    const int multiple = WholeMultiple(width, height);
    switch (scaling) {
        case Scaling::Integer:
            // Smaller than the screen itself, there is no whole multiple: shrink to fit.
            if (multiple < 1) return {area, 1};
            return {Centred(Screen::kWidth * multiple, Screen::kHeight * multiple, width, height), 1};
        // At 1920 x 1080 the factor is 2: 1280 x 960, then smoothed to 1440 x 1080.
        case Scaling::Sharp: return {area, std::max(1, multiple)};
        case Scaling::Nearest: break;
    }
    return {area, 1};
}
