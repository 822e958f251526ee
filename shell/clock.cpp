/*
 * Counts nanoseconds from the first reading, offset by one second.
 */
#include "shell/clock.h"

#include <chrono>

namespace kolvex {

Instant SteadyClock::Now() {
  using std::chrono::steady_clock;
  // Initialised on the first call only, before the second clock read, so elapsed is never
  // negative.
  static const steady_clock::time_point start = steady_clock::now();
  const auto elapsed =
      std::chrono::duration_cast<std::chrono::nanoseconds>(steady_clock::now() - start);
  return elapsed.count() + nanosecondsPerSecond;
}

}  // namespace kolvex
