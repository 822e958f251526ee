#pragma once

#include <cstdint>
#include <string_view>

#include "rules/game.h"

namespace kolvex {

// The screens by name, as the page's script and the tests call them; "" for a state that
// is none of them. Each name is a literal, so its data() ends in a zero byte.
constexpr std::string_view screenName(std::int64_t state) {
  switch (state) {
    case StateStart:
      return "title";
    case StatePlaying:
      return "playing";
    case StateGameOver:
      return "game_over";
    default:
      return "";
  }
}

}  // namespace kolvex
