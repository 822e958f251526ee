#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "rules/color.h"

namespace kolvex {

// One credit of the game-over screen: its line, drawn in its colour, and a second line
// under it in the same colour where it has one.
struct GameOverMessage {
  std::string_view text;
  Color color = white;
  std::string_view secondLine = {};
};

// The credits that cycle on the game-over screen, each shown for this long. The spaces
// centre each line for the 7-pixel font drawn at x = 3.
inline constexpr std::int64_t messageSeconds = 3;
inline constexpr Color messageRed{255, 102, 102, 255};
inline constexpr Color messageBlue{102, 178, 255, 255};
inline constexpr std::array<GameOverMessage, 8> gameOverMessages = {{
    {" Thanks for playing Kolvex!"},
    {"    And a shoutout to...", messageRed},
    {" Quibbly my coding sidekick", messageRed},
    {"  Inspired from Kolvex tv+", {255, 102, 255, 255}},
    {" Built with Zu made to last", {255, 255, 102, 255}},
    {" Cardano 2D moon buckle up!", {102, 255, 102, 255}},
    {" And who in the world is...", messageBlue},
    {"    Dorian P Wexlacombe? ", messageBlue, "kolvex.example/dp"},
}};

}  // namespace kolvex
