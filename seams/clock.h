#pragma once

#include <cstdint>

namespace kolvex {

// Nanoseconds on a monotonic clock. Readings are always positive, so 0 can stand for
// "no instant yet".
using Instant = std::int64_t;
inline constexpr Instant zeroInstant = 0;
inline constexpr std::int64_t nanosecondsPerSecond = 1'000'000'000;

class Clock {
 public:
  virtual ~Clock() = default;
  virtual Instant Now() = 0;
};

}  // namespace kolvex
