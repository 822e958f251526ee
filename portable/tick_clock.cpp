#include "portable/tick_clock.h"

#include <algorithm>

namespace kolvex {

namespace {

// The instant tick k of a run starting at origin falls due (rounded up to the nanosecond).
Instant tickAt(Instant origin, std::int64_t k) {
  return origin + (k * nanosecondsPerSecond + ticksPerSecond - 1) / ticksPerSecond;
}

}  // namespace

Instant nextTickAt(const TickClock& clock) {
  return tickAt(clock.origin, clock.ticks);
}

TickDecision decideTicks(const TickClock& clock, Instant now) {
  if (clock.origin == zeroInstant) return {1, {now, 1}};

  const Instant due = nextTickAt(clock);
  if (now < due) return {0, clock};
  if (now - due > stallTicks * nanosecondsPerSecond / ticksPerSecond) return {1, {now, 1}};

  // Ticks 0 .. fallen-1 have fallen due by now.
  const std::int64_t fallen = (now - clock.origin) * ticksPerSecond / nanosecondsPerSecond + 1;
  const auto ticks =
      static_cast<int>(std::min<std::int64_t>(fallen - clock.ticks, maxTicksPerFrame));
  return {ticks, {clock.origin, clock.ticks + ticks}};
}

}  // namespace kolvex
