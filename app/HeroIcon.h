#pragma once
// The game's icon: the hero standing, facing right with his cigarette, drawn
// by the game's own pose code in the light blue of the rings, blown up by whole
// pixels (or, in an icon smaller than the poses, shrunk), centred on a black
// square like the game's screen. The build draws the desktop's icons with it,
// and the program its window's.
#include <cstddef>
#include <cstdint>
#include <vector>

// The smallest icon a desktop asks for.
inline constexpr std::size_t kSmallestIcon = 16;

// `side` x `side` colour indices of the screen's palette, row by row; `side`
// at least kSmallestIcon. Drawn on the services' screen, which is left as at
// the program's start.
std::vector<std::uint8_t> HeroIcon(std::size_t side);
