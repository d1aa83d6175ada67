#pragma once
// The game's icon: the hero standing, facing right with his cigarette, drawn
// by the game's own pose code and blown up by whole pixels, centred on a black
// square like the game's screen. The build draws the desktop's icons with it,
// and the program its window's.
#include <cstddef>
#include <cstdint>
#include <vector>

// The poses' rectangle is 26 pixels high.
inline constexpr std::size_t kSmallestIcon = 26;

// `side` x `side` colour indices of the screen's palette, row by row; `side`
// at least kSmallestIcon. Drawn on the services' screen, which is left as at
// the program's start.
std::vector<std::uint8_t> HeroIcon(std::size_t side);
