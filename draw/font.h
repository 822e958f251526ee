#pragma once

#include <array>
#include <cstdint>

namespace kolvex {

// The fixed 7 x 13 face: glyph cells 6 pixels wide and 13 high, from 11 rows above the
// baseline to 1 row below it; the pen advances 7 pixels a character.
inline constexpr int glyphWidth = 6;
inline constexpr int glyphHeight = 13;
inline constexpr int glyphAscent = 11;
inline constexpr int glyphAdvance = 7;
inline constexpr int lineHeight = 13;

// One glyph: a row per entry, top row first; bit (glyphWidth - 1 - column) set means the
// pixel at that column is drawn.
using Glyph = std::array<std::uint8_t, glyphHeight>;

// Printable ASCII from ' ' (index 0) to '~' (index 94), then the replacement glyph.
inline constexpr int glyphCount = 96;
inline constexpr int replacementGlyph = 95;
extern const std::array<Glyph, glyphCount> fontGlyphs;

inline const Glyph& glyphFor(char c) {
  const auto u = static_cast<unsigned char>(c);
  return fontGlyphs[u >= 0x20 && u <= 0x7e ? u - 0x20 : replacementGlyph];
}

}  // namespace kolvex
