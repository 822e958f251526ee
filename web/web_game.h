#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "draw/canvas.h"
#include "portable/tick_clock.h"
#include "rules/game.h"
#include "rules/random.h"
#include "seams/keys.h"
#include "seams/services.h"
#include "seams/sound_roles.h"
#include "web/frame_clock.h"
#include "web/web_player.h"

namespace kolvex {

// The game in the page: one record, its services, the tick clock and the canvas. The page
// calls Frame once per animation frame; every call into the core is made here.
class WebGame {
 public:
  explicit WebGame(std::uint64_t seed);

  // One frame at `milliseconds` (the animation frame's timestamp) with the keys held then,
  // as key bits (portable/key_bits.h): the ticks that have fallen due, then the drawing.
  // Returns the ticks run.
  int Frame(double milliseconds, std::uint32_t keyBits);

  // The last frame as RGBA bytes, rows top to bottom, for an ImageData.
  const std::uint8_t* Rgba() const { return rgba_.data(); }

  // Whether the last frame's picture differs from the one before: an unchanged one need
  // not be shown again.
  bool Changed() const { return changed_; }

  // The screen the game is on: StateStart, StatePlaying or StateGameOver.
  std::int64_t State() const { return game_.state; }

 private:
  template <std::size_t... role>
  static std::array<WebPlayer, soundCount> numbered(std::index_sequence<role...>) {
    return {WebPlayer{static_cast<int>(role)}...};
  }

  Game game_{};
  FrameClock clock_;
  Random random_;
  // Numbered as the page numbers its players: by their sound's place in soundFiles.
  std::array<WebPlayer, soundCount> players_ = numbered(std::make_index_sequence<soundCount>());
  Services services_{clock_, random_, playersOf(players_)};
  TickClock ticks_;
  Canvas canvas_;
  std::array<std::uint8_t, screenWidth * screenHeight * 4> rgba_{};
  bool changed_ = true;
};

}  // namespace kolvex
