#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "rules/color.h"
#include "rules/dimensions.h"

namespace kolvex {

// The logical screen, screenWidth x screenHeight: premultiplied RGBA, packed as
// 0xAARRGGBB per pixel, rows top to bottom. Everything the game shows is drawn here; the
// shell only presents it.
class Canvas {
 public:
  static constexpr std::uint32_t Pack(Color c) {
    return std::uint32_t{c.a} << 24 | std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
  }
  static constexpr Color Unpack(std::uint32_t p) {
    return {static_cast<std::uint8_t>(p >> 16), static_cast<std::uint8_t>(p >> 8),
            static_cast<std::uint8_t>(p), static_cast<std::uint8_t>(p >> 24)};
  }

  // Every pixel becomes c.
  void Fill(Color c);
  // Composites c source-over onto pixels x..x+w-1, y..y+h-1, clipped to the canvas.
  void FillRect(int x, int y, int w, int h, Color c);
  // Copies pixel row y into the `count` rows below it, clipped to the canvas.
  void RepeatRow(int y, int count);
  // A line of 7 x 13 bitmap text: the first glyph's left edge at x, baseline at y.
  // Glyph pixels take c exactly; '\n' starts a new line 13 pixels lower at x.
  void Text(std::string_view text, int x, int y, Color c);

  Color At(int x, int y) const { return Unpack(pixels_[Index(x, y)]); }
  const std::uint32_t* Pixels() const { return pixels_.data(); }

 private:
  static constexpr int Index(int x, int y) { return y * screenWidth + x; }
  std::array<std::uint32_t, screenWidth * screenHeight> pixels_{};
};

}  // namespace kolvex
