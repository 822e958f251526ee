/*
 * Writes packed pixels into the canvas's one array, where later calls paint over earlier ones.
 * Rectangles, repeated rows and text clip themselves to the screen before they index the array, so
 * callers may pass shapes that lie partly or wholly outside it. Rectangles blend by alpha, while
 * whole fills and glyphs overwrite.
 */
#include "draw/canvas.h"

#include <algorithm>
#include <cstring>

#include "draw/font.h"

namespace kolvex {

namespace {

// Source-over for premultiplied colour: source + destination x (1 - source alpha).
std::uint32_t over(std::uint32_t dst, Color src) {
  const std::uint32_t keep = 255u - src.a;
  auto channel = [&](std::uint8_t s, int shift) {
    const std::uint32_t d = (dst >> shift) & 0xffu;
    // The 127 rounds to the nearest value, and the cap stops a carry into the next channel: 255 at
    // alpha 225 over 50 gives 255 + 6, held at 255.
    return std::min<std::uint32_t>(s + (d * keep + 127) / 255, 255u) << shift;
  };
  return channel(src.a, 24) | channel(src.r, 16) | channel(src.g, 8) | channel(src.b, 0);
}

}  // namespace

void Canvas::Fill(Color c) {
  pixels_.fill(Pack(c));
}

void Canvas::FillRect(int x, int y, int w, int h, Color c) {
  const int x0 = std::max(x, 0);
  const int y0 = std::max(y, 0);
  // With x = -5 and w = 10, columns 0 to 4 remain; a rectangle that is empty or wholly outside
  // ends with x0 >= x1 or y0 >= y1.
  const int x1 = std::min(x + w, screenWidth);
  const int y1 = std::min(y + h, screenHeight);
  if (x0 >= x1 || y0 >= y1) return;
  const int span = x1 - x0;
  if (c.a == 255) {
    // Opaque: paint the first row, then copy it down.
    std::uint32_t* first = &pixels_[Index(x0, y0)];
    std::fill_n(first, span, Pack(c));
    for (int row = y0 + 1; row < y1; ++row) {
      std::memcpy(&pixels_[Index(x0, row)], first, span * sizeof(std::uint32_t));
    }
    return;
  }
  for (int row = y0; row < y1; ++row) {
    std::uint32_t* line = &pixels_[Index(x0, row)];
    for (int i = 0; i < span; ++i) line[i] = over(line[i], c);
  }
}

void Canvas::RepeatRow(int y, int count) {
  if (y < 0 || y >= screenHeight) return;
  const std::uint32_t* source = &pixels_[Index(0, y)];
  // Starting at y + 1 keeps source and target rows apart, as memcpy requires.
  for (int row = y + 1; row <= y + count && row < screenHeight; ++row) {
    std::memcpy(&pixels_[Index(0, row)], source, screenWidth * sizeof(std::uint32_t));
  }
}

void Canvas::Text(std::string_view text, int x, int y, Color c) {
  const std::uint32_t packed = Pack(c);
  int penX = x;
  int baseline = y;
  for (const char ch : text) {
    if (ch == '\n') {
      penX = x;
      baseline += lineHeight;
      continue;
    }
    const Glyph& glyph = glyphFor(ch);
    for (int row = 0; row < glyphHeight; ++row) {
      // A baseline of 30 puts the 13 glyph rows at 19 to 31.
      const int py = baseline - glyphAscent + row;
      if (py < 0 || py >= screenHeight || glyph[row] == 0) continue;
      for (int col = 0; col < glyphWidth; ++col) {
        const int px = penX + col;
        if (px >= 0 && px < screenWidth && (glyph[row] >> (glyphWidth - 1 - col) & 1u)) {
          pixels_[Index(px, py)] = packed;
        }
      }
    }
    penX += glyphAdvance;
  }
}

}  // namespace kolvex
