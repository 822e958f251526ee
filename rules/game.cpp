#include "rules/game.h"

namespace kolvex {

void Game::ResetGame() {
  board = {};
  currentPiece.reset();
  score = 0;
  state = StatePlaying;
  // Position, gravity counter, latches, colours and the preview stay: the old preview
  // becomes the first piece of the new game.
}

void Game::SpawnPiece(Random& random) {
  if (!currentPiece && !nextPiece) {
    auto [piece, color] = createNewPiece(random);
    currentPiece = piece;
    currentPieceColor = color;
  } else {
    currentPiece = nextPiece;
    currentPieceColor = nextPieceColor;
  }
  auto [piece, color] = createNewPiece(random);
  nextPiece = piece;
  nextPieceColor = color;
  currentX = 3;
  currentY = 0;
}

}  // namespace kolvex
