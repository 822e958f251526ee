/*
 * Reads the clock again after each wait, so waking early costs only another, shorter wait.
 */
#include "shell/frame_timer.h"

namespace kolvex {

void FrameTimer::SleepUntil(Clock& clock, Instant deadline) {
  for (Instant now = clock.Now(); now < deadline; now = clock.Now()) Wait(deadline - now);
}

}  // namespace kolvex
