/*
 * Plain colour values compared channel by channel; a default Color is all zeros, hence fully
 * transparent.
 */
#pragma once

#include <cstdint>

namespace kolvex {

// Alpha-premultiplied 8-bit RGBA.
struct Color {
  std::uint8_t r = 0;
  std::uint8_t g = 0;
  std::uint8_t b = 0;
  std::uint8_t a = 0;

  friend bool operator==(const Color&, const Color&) = default;
};

inline constexpr Color white{255, 255, 255, 255};

}  // namespace kolvex
