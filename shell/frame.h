#pragma once

#include <cstdint>

namespace kolvex {

// A picture to show: width x height pixels (0xAARRGGBB), rows top to bottom, `stride`
// pixels apart.
struct Frame {
  const std::uint32_t* pixels = nullptr;
  int width = 0, height = 0;
  int stride = 0;
};

}  // namespace kolvex
