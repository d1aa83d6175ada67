#pragma once
// The game's own time: the sum of the Delays it has run, each iteration a
// microsecond at speed 1, whatever the speed it is watched at. Shown as
// minutes, seconds and hundredths ("0:41.37"), past an hour as hours, minutes,
// seconds and hundredths ("1:02:03.04"). The hundredths are rounded down, as a
// clock shows them: the time shown is never ahead of the game, and the exact
// form below only adds digits to it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

enum class TimeDigits {
    Hundredths,  // "0:41.37"
    // Every digit the time needs, from two to six after the point: "0:41.37",
    // "0:41.371", "0:41.000001"; what a check line holds.
    Exact,
};

std::string GameTimeText(std::uint64_t delayTotal, TimeDigits digits = TimeDigits::Hundredths);

// The exact time back from either form, as GameTimeText writes it and no other
// way ("0:41.37", not "00:41.37" or "0:41.370"); none for any other text.
std::optional<std::uint64_t> ParseGameTime(std::string_view text);
