#pragma once

#include <array>
#include <cstdint>
#include <utility>

#include "rules/color.h"
#include "rules/random.h"

namespace kolvex {

// A piece as four rows of four cells, row 0 on top, non-zero meaning occupied. A piece is
// a value: turning it makes a new one.
inline constexpr int pieceSize = 4;
using Piece = std::array<std::array<std::int64_t, pieceSize>, pieceSize>;

inline constexpr int pieceCount = 7;
extern const std::array<Color, pieceCount> pieceColors;

// The seven pieces as they enter the board, by index.
std::array<Piece, pieceCount> makePieces();

// A fresh random piece and its colour.
std::pair<Piece, Color> createNewPiece(Random& random);

// The quarter turn clockwise about the centre of the 4 x 4 box.
Piece rotated(const Piece& piece);

}  // namespace kolvex
