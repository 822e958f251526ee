#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "rules/game.h"

namespace kolvex {

// The three screens by name, as the page and its tests call them.
struct ScreenName {
  std::int64_t state;
  std::string_view name;
};
inline constexpr std::array<ScreenName, 3> screenNames{{
    {StateStart, "title"},
    {StatePlaying, "playing"},
    {StateGameOver, "game_over"},
}};

}  // namespace kolvex
