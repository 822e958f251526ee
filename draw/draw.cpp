/*
 * Paints one whole frame from the game's state, which it only reads. Game::Draw picks the screen:
 * the title and game-over screens start from a background fill, while playing relies on its board
 * painting instead. Later calls cover earlier ones, so order decides what lies on top: during play
 * the board comes first, then the next piece, the falling piece and the score.
 */
#include <string>

#include "draw/canvas.h"
#include "draw/colors.h"
#include "draw/pictures.h"
#include "flow/messages.h"
#include "rules/game.h"

namespace kolvex {

namespace {

constexpr int nextPieceScale = 10;

// Fills a 10 x 10 white square for every occupied cell of a picture of any size.
template <typename Matrix>
void drawPiece(Canvas& screen, const Matrix& matrix, int startX, int startY) {
  // The bounds come from the matrix itself, so the 4 x 4 T and the 10-row, 20-column skyline share
  // this loop. The title's T starts at (85, 10), so its top block, row 1 column 1, lands at (95,
  // 20).
  for (std::size_t y = 0; y < matrix.size(); ++y) {
    for (std::size_t x = 0; x < matrix[y].size(); ++x) {
      if (matrix[y][x] != 0) {
        screen.FillRect(startX + 10 * static_cast<int>(x), startY + 10 * static_cast<int>(y), 10,
                        10, white);
      }
    }
  }
}

std::string scoreText(std::int64_t score) {
  return "Score: " + std::to_string(score);
}

void drawTitle(Canvas& screen) {
  drawPiece(screen, rotatedT, 85, 10);
  screen.Text("ZU KOLVEX", 69, 60, white);
  screen.Text("Press [Enter] to Start", 24, 100, white);
  screen.Text("Move Left:  [<]", 49, 240, white);
  screen.Text("Move Right: [>]", 49, 260, white);
  screen.Text("Speed: [Down Arrow]", 35, 280, white);
  screen.Text("Rotate: [Space Bar]", 35, 300, white);
  screen.Text("Made by Tarvo", 55, 380, white);
}

void drawPlaying(const Game& g, Canvas& screen) {
  const int cell = static_cast<int>(scale);
  // The board covers the whole screen, so it replaces the background fill: each board row
  // is one line of pixels, painted run by run, then repeated down the row's height.
  for (int y = 0; y < height; ++y) {
    int x = 0;
    while (x < width) {
      // A run joins neighbouring cells that are all locked or all empty, whatever their stored
      // values: locked columns 4 and 5 become one strip starting at 4 * cell and 2 * cell wide.
      // The first cell matches itself, so each pass moves x on.
      const bool locked = g.board[y][x] != 0;
      const int start = x;
      while (x < width && (g.board[y][x] != 0) == locked) ++x;
      screen.FillRect(start * cell, y * cell, (x - start) * cell, 1, locked ? white : background);
    }
    // This copies the full pixel row, so all its runs must be painted first, and the pieces and
    // score only after the board, or the copies would wipe them out.
    screen.RepeatRow(y * cell, cell - 1);
  }
  if (g.nextPiece) {
    for (int y = 0; y < pieceSize; ++y) {
      for (int x = 0; x < pieceSize; ++x) {
        if ((*g.nextPiece)[y][x] == 0) continue;
        const int xPosition = 150 + x * nextPieceScale;
        const int yPosition = 10 + y * nextPieceScale;
        screen.FillRect(xPosition, yPosition, nextPieceScale, nextPieceScale, previewColor);
      }
    }
  }
  if (g.currentPiece) {
    for (int py = 0; py < pieceSize; ++py) {
      for (int px = 0; px < pieceSize; ++px) {
        if ((*g.currentPiece)[py][px] == 0) continue;
        const std::int64_t c = g.currentX + px;
        const std::int64_t r = g.currentY + py;
        // The range test uses the 64-bit sums, before they narrow to int. A cell outside the board
        // is skipped while the rest of the piece still shows.
        if (c >= 0 && c < width && r >= 0 && r < height) {
          screen.FillRect(static_cast<int>(c) * cell, static_cast<int>(r) * cell, cell, cell,
                          g.currentPieceColor);
        }
      }
    }
  }
  screen.Text(scoreText(g.score), 10, 30, white);
}

void drawGameOver(const Game& g, Canvas& screen) {
  // Keeps the score line roughly centred as it grows a digit.
  const int moveLeftScore = g.score < 10      ? 73
                            : g.score < 100   ? 69
                            : g.score < 1000  ? 66
                            : g.score < 10000 ? 63
                                              : 60;
  // Score 5 makes 8 characters, 56 pixels from x = 73, centred on 101; score 50 makes 63 pixels
  // from 69, centred on 100.5.
  screen.Text(scoreText(g.score), moveLeftScore, 30, white);
  screen.Text("Game Over!", 66, 130, white);
  screen.Text("Press [R] to Restart", 30, 150, white);
  const auto count = static_cast<std::int64_t>(g.messages.size());
  // Right after the game ends the credit list is still empty, so count is 0 and no line is read.
  if (g.currentMessageIndex >= 0 && g.currentMessageIndex < count) {
    // A line of the record beyond the credits' table is drawn plain.
    const auto index = static_cast<std::size_t>(g.currentMessageIndex);
    const GameOverMessage look =
        index < gameOverMessages.size() ? gameOverMessages[index] : GameOverMessage{};
    screen.Text(g.messages[index], 3, 260, look.color);
    if (!look.secondLine.empty()) screen.Text(look.secondLine, 41, 275, look.color);
  }
  drawPiece(screen, gameOverBottom, 0, 300);
}

}  // namespace

void Game::Draw(Canvas& screen) const {
  if (state != StatePlaying) screen.Fill(background);
  switch (state) {
    case StateStart:
      drawTitle(screen);
      break;
    case StatePlaying:
      drawPlaying(*this, screen);
      break;
    case StateGameOver:
      drawGameOver(*this, screen);
      break;
    default:
      break;
  }
}

}  // namespace kolvex
