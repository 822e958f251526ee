#pragma once

#include <cstdint>

namespace kolvex {

// Ticks the piece waits between gravity steps, minus one, at this score.
std::int64_t speedThreshold(std::int64_t score);

}  // namespace kolvex
