#pragma once

#include "seams/clock.h"

namespace kolvex {

// The monotonic clock of the run, shared by the tick loop and the game's message timer.
class SteadyClock final : public Clock {
 public:
  // Readings start at one second, so they are always positive.
  Instant Now() override;
};

}  // namespace kolvex
