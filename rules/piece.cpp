/*
 * Deals and turns pieces; one random index picks both shape and colour, so pieceColors and
 * makePieces must list the pieces in the same order.
 */
#include "rules/piece.h"

namespace kolvex {

const std::array<Color, pieceCount> pieceColors = {{
    {254, 203, 0, 255},   // square
    {0, 159, 218, 255},   // bar
    {105, 190, 40, 255},  // S
    {237, 41, 57, 255},   // Z
    {255, 146, 36, 255},  // L
    {63, 72, 204, 255},   // J
    {167, 87, 168, 255},  // T
}};

std::array<Piece, pieceCount> makePieces() {
  return {{
      {{{0, 0, 0, 0}, {0, 1, 1, 0}, {0, 1, 1, 0}, {0, 0, 0, 0}}},  // square
      {{{0, 0, 0, 0}, {1, 1, 1, 1}, {0, 0, 0, 0}, {0, 0, 0, 0}}},  // bar
      {{{0, 0, 0, 0}, {0, 0, 1, 1}, {0, 1, 1, 0}, {0, 0, 0, 0}}},  // S
      {{{0, 0, 0, 0}, {0, 1, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}}},  // Z
      {{{0, 0, 0, 0}, {0, 1, 1, 1}, {0, 1, 0, 0}, {0, 0, 0, 0}}},  // L
      {{{0, 0, 0, 0}, {0, 1, 1, 1}, {0, 0, 0, 1}, {0, 0, 0, 0}}},  // J
      {{{0, 0, 0, 0}, {0, 1, 1, 1}, {0, 0, 1, 0}, {0, 0, 0, 0}}},  // T
  }};
}

std::pair<Piece, Color> createNewPiece(Random& random) {
  const auto pieces = makePieces();
  // Below gives 0 to 6, so the index always fits both arrays.
  const int index = random.Below(pieceCount);
  return {pieces[index], pieceColors[index]};
}

Piece rotated(const Piece& piece) {
  Piece rotatedPiece{};
  for (int y = 0; y < pieceSize; ++y) {
    // Row y becomes column 3 - y: the bar's row 1 moves to column 2, and a second turn puts it in
    // row 2, not back in row 1.
    for (int x = 0; x < pieceSize; ++x) rotatedPiece[x][pieceSize - 1 - y] = piece[y][x];
  }
  return rotatedPiece;
}

}  // namespace kolvex
