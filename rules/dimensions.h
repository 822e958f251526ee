#pragma once

#include <cstdint>

namespace kolvex {

inline constexpr std::int64_t width = 10;   // board columns
inline constexpr std::int64_t height = 20;  // board rows
inline constexpr std::int64_t scale = 20;   // pixels per board cell
// The logical screen every shell shows, whatever the size of its window or page.
inline constexpr int screenWidth = static_cast<int>(width * scale);
inline constexpr int screenHeight = static_cast<int>(height * scale);

}  // namespace kolvex
