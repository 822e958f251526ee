#pragma once

#include <algorithm>
#include <cstdint>

namespace kolvex {

// A decoded sample (full scale at +-1) as a 16-bit one: scaled, clipped, rounded half to
// even as the default rounding mode does. Rounded by arithmetic alone: adding 1.5 x 2^23
// leaves a float no bits below its units, and taking it off again gives the rounded
// value. std::nearbyint gives the same, but through libm, and mingw-w64's runs x87 code
// that rewrites the control word for each call, once per sample (the Windows build's
// largest share of the title screen's CPU time); this compiles to two additions, which
// the compiler may vectorise.
inline std::int16_t toSample(float value) {
  constexpr float roundingShift = 12582912.0f;  // 1.5 x 2^23
  const float scaled = std::clamp(value * 32768.0f, -32768.0f, 32767.0f);
  return static_cast<std::int16_t>((scaled + roundingShift) - roundingShift);
}

}  // namespace kolvex
