#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "draw/canvas.h"

namespace kolvex::testing {

struct Rgb {
  std::uint8_t r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

// An 8-bit RGB picture, rows top to bottom: a canvas as the game drew it (every pixel
// it draws is opaque), a reference image, or a screenshot of a window or a page.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> pixels;  // R, G, B per pixel

  Rgb At(int x, int y) const {
    const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                    static_cast<std::size_t>(x)) *
                   3;
    return {pixels[i], pixels[i + 1], pixels[i + 2]};
  }
  friend bool operator==(const Image&, const Image&) = default;
};

Image toImage(const Canvas& canvas);

// Binary PPM (P6, 255), the form of the reference images and of the screen reader's input.
bool writePpm(const std::string& path, const Image& image);
std::optional<Image> readPpm(const std::string& path);
std::optional<Image> readPpm(std::istream& in);

}  // namespace kolvex::testing
