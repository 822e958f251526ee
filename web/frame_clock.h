#pragma once

#include "seams/clock.h"

namespace kolvex {

// The page's clock: the animation frame's timestamp, set once per frame, so the ticks
// and the game's message timer of one frame see the same instant.
class FrameClock final : public Clock {
 public:
  // Milliseconds since the page's time origin, as requestAnimationFrame gives them.
  void Set(double milliseconds);
  Instant Now() override { return now_; }

 private:
  Instant now_ = nanosecondsPerSecond;
};

}  // namespace kolvex
