#pragma once
// How the 640 x 480 picture is fitted into a window or a screen of any size:
// always 4:3, centred, never cropped, black around it.
#include <optional>
#include <string>
#include <string_view>

enum class Scaling {
    Sharp,    // a whole multiple with crisp pixels, then smoothly the last fraction of the way
    Integer,  // the largest whole multiple that fits, black borders
    Nearest,  // filling the 4:3 area, each pixel to its nearest
};

inline constexpr Scaling kDefaultScaling = Scaling::Sharp;

std::optional<Scaling> ScalingNamed(std::string_view name);
std::string_view ScalingName(Scaling scaling);

struct PictureRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PictureRect&) const = default;
};

struct PictureLayout {
    PictureRect area;  // where the picture lands in the output
    // Sharp only: the whole multiple it is first drawn at with crisp pixels, then
    // smoothed from there to the area. 1 for the other modes.
    int factor = 1;
    bool operator==(const PictureLayout&) const = default;
};

// For an output of `width` x `height` pixels (at least 1 x 1).
PictureLayout FitPicture(Scaling scaling, int width, int height);
