#pragma once

#include <optional>
#include <string>
#include <vector>

#include "draw/canvas.h"

namespace kolvex::testing {

// A canvas as an 8-bit RGB image (every pixel the game draws is opaque).
struct Rgb {
  int width = 0;
  int height = 0;
  std::vector<unsigned char> pixels;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

Rgb toRgb(const Canvas& canvas);
bool writePpm(const std::string& path, const Rgb& image);
std::optional<Rgb> readPpm(const std::string& path);

}  // namespace kolvex::testing
