#include <algorithm>

#include "rules/game.h"
#include "seams/player.h"

namespace kolvex {

void Game::PlacePiece(Player& placeSound) {
  if (currentPiece) {
    for (int py = 0; py < pieceSize; ++py) {
      for (int px = 0; px < pieceSize; ++px) {
        const std::int64_t x = currentX + px;
        const std::int64_t y = currentY + py;
        // Moves and turns are tested, so cells are on the board; the check only keeps a
        // broken record from writing outside it.
        if ((*currentPiece)[py][px] != 0 && x >= 0 && x < width && y >= 0 && y < height) {
          board[y][x] = 1;
        }
      }
    }
  }
  currentPiece.reset();
  score += 5;
  placeSound.Rewind();
  placeSound.Play();
}

void Game::ClearFullLines() {
  std::int64_t linesCleared = 0;
  std::int64_t y = height - 1;
  while (y >= 0) {
    const auto& row = board[y];
    if (std::all_of(row.begin(), row.end(), [](std::int64_t cell) { return cell != 0; })) {
      for (std::int64_t moveY = y; moveY >= 1; --moveY) board[moveY] = board[moveY - 1];
      board[0] = {};
      ++linesCleared;
      // Row y now holds the row that was above it: look at it again.
    } else {
      --y;
    }
  }
  score += linesCleared * 100;
}

}  // namespace kolvex
