#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace kolvex {

// The credits that cycle on the game-over screen, each shown for this long. The spaces
// centre each line for the 7-pixel font drawn at x = 3.
inline constexpr std::int64_t messageSeconds = 3;
inline constexpr std::array<std::string_view, 8> gameOverMessages = {
    " Thanks for playing Kolvex!", "    And a shoutout to...",    " Quibbly my coding sidekick",
    "  Inspired from Kolvex tv+",  " Built with Zu made to last", " Cardano 2D moon buckle up!",
    " And who in the world is...", "    Dorian P Wexlacombe? ",
};

// Ticks the piece waits between gravity steps, minus one, at this score.
std::int64_t speedThreshold(std::int64_t score);

}  // namespace kolvex
