#include "web/frame_clock.h"

#include <cmath>

namespace kolvex {

void FrameClock::Set(double milliseconds) {
  // Offset by one second so that readings are always positive.
  now_ = static_cast<Instant>(std::llround(milliseconds * 1e6)) + nanosecondsPerSecond;
}

}  // namespace kolvex
