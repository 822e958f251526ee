#pragma once

#include <cstdint>

#include "seams/clock.h"

namespace kolvex {

inline constexpr std::int64_t ticksPerSecond = 60;
// A frame never runs more ticks than this; the rest wait for the next frame.
inline constexpr int maxTicksPerFrame = 4;
// A game clock further behind the present than this is not caught up: it jumps.
inline constexpr std::int64_t stallTicks = 5;

// How far the game clock has got: tick k of the current run falls due at
// origin + k/60 s. Counting whole ticks from an origin (rather than adding a rounded
// 16.67 ms per tick) keeps the average at exactly 60 per second.
struct TickClock {
  Instant origin = zeroInstant;  // zero until the first frame
  std::int64_t ticks = 0;        // ticks run since origin
};

struct TickDecision {
  int ticks = 0;    // Update calls this frame, 0 to maxTicksPerFrame
  TickClock clock;  // the game clock after them
};

// The ticks a frame at instant now should run. The first frame runs one tick. After a
// stall of more than stallTicks/60 s the game clock restarts at now with a single tick. A
// clock that stands still or steps back runs none.
TickDecision decideTicks(const TickClock& clock, Instant now);

// When the next tick falls due; the loop sleeps until then.
Instant nextTickAt(const TickClock& clock);

}  // namespace kolvex
