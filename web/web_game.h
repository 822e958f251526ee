#pragma once

#include <array>
#include <cstdint>

#include "draw/canvas.h"
#include "flow/keys.h"
#include "flow/services.h"
#include "rules/game.h"
#include "rules/random.h"
#include "shell/tick_clock.h"
#include "web/frame_clock.h"
#include "web/web_player.h"

namespace kolvex {

// The game in the page: one record, its services, the tick clock and the canvas. The page
// calls Frame once per animation frame; every call into the core is made here.
class WebGame {
 public:
  // The page's key bits, in the order of Keys' fields.
  enum KeyBit : std::uint32_t {
    enterBit = 1,
    spaceBit = 2,
    leftBit = 4,
    rightBit = 8,
    downBit = 16,
    rBit = 32,
  };

  WebGame();

  // One frame at `milliseconds` (the animation frame's timestamp) with the keys held then:
  // the ticks that have fallen due, then the drawing. Returns the ticks run.
  int Frame(double milliseconds, std::uint32_t keyBits);

  // The last frame as RGBA bytes, 200 x 400, rows top to bottom, for an ImageData.
  const std::uint8_t* Rgba() const { return rgba_.data(); }

 private:
  Game game_{};
  FrameClock clock_;
  Random random_;
  WebPlayer placeSound_{0};
  WebPlayer startSound_{1};
  WebPlayer gameOverSound_{2};
  Services services_{clock_, random_, placeSound_, startSound_, gameOverSound_};
  TickClock ticks_;
  Canvas canvas_;
  std::array<std::uint8_t, Canvas::width * Canvas::height * 4> rgba_{};
};

Keys keysFromBits(std::uint32_t bits);

}  // namespace kolvex
