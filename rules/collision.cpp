#include "rules/game.h"

namespace kolvex {

namespace {

// Every occupied cell must land on an empty board cell; outside the board is wall.
bool fits(const Board& board, const Piece& piece, std::int64_t x, std::int64_t y) {
  for (int py = 0; py < pieceSize; ++py) {
    for (int px = 0; px < pieceSize; ++px) {
      if (piece[py][px] == 0) continue;
      const std::int64_t nx = x + px;
      const std::int64_t ny = y + py;
      if (nx < 0 || nx >= width || ny < 0 || ny >= height || board[ny][nx] != 0) return false;
    }
  }
  return true;
}

}  // namespace

bool Game::CanMove(std::int64_t x, std::int64_t y) const {
  return !currentPiece || fits(board, *currentPiece, x, y);
}

void Game::RotatePiece() {
  if (currentPiece) currentPiece = rotated(*currentPiece);
}

bool Game::CanRotate() const {
  return currentPiece && fits(board, rotated(*currentPiece), currentX, currentY);
}

}  // namespace kolvex
