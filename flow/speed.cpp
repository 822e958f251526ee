/*
 * Shortens the gravity delay with score: 32 at 0, 31 at 500, and 10 from 11000 up.
 */
#include "flow/speed.h"

#include <algorithm>

namespace kolvex {

std::int64_t speedThreshold(std::int64_t score) {
  return std::max<std::int64_t>(32 - score / 500, 10);
}

}  // namespace kolvex
