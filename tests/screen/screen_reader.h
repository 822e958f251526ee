#pragma once

// The one reader of the game's screens for every test that looks at a real window or
// page (the window and stress tests, the installed package's, Wine's and the browser's,
// the last three through the read_screen tool). A captured screen, at any whole scale
// or fitted, is read back into a record of the game whose drawing is that screen, pixel
// for pixel: the title against its reference image, the playing and game-over screens
// against the core's Draw of records found from the pixels (the falling piece by its
// colour, then the board, the preview, the score and the message). The core's drawing is
// trusted only while it draws the reference records as their reference images, so a
// screen drawn a pixel off reads as none, even when the reader's own core draws it so.

#include <compare>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "image.h"
#include "rules/game.h"

namespace kolvex::testing {

enum class Screen { Unknown, Title, Playing, GameOver };
// The screen's name (flow/screen_names.h), "unknown" for none.
std::string_view screenName(Screen screen);

struct Cell {
  int column = 0, row = 0;
  friend auto operator<=>(const Cell&, const Cell&) = default;
  friend std::ostream& operator<<(std::ostream& out, const Cell& c) {
    return out << c.column << "," << c.row;
  }
};

struct Reading {
  Screen screen = Screen::Unknown;
  double scale = 0;              // shot pixels per pixel of the screen
  bool crisp = false;            // a whole scale with every block of one colour
  Game record;                   // a record the core draws as exactly this screen
  int piece = -1;                // the falling piece's index in makePieces(); -1 when none shows
  std::vector<Cell> pieceCells;  // its cells on the board, row by row
  std::vector<Cell> pieceShape;  // the same cells' shape (shapeOf), wherever the piece is
  int preview = -1;              // the preview's index in makePieces(); -1 when none shows
  std::string problem;           // when the screen is Unknown: why, and what came closest
};

Reading readScreen(const Image& shot);

// Empty when the reading, or the shot read, is that screen at that scale; else what was
// seen instead.
std::string screenProblems(const Reading& reading, Screen expected, double scale = 1);
std::string screenProblems(const Image& shot, Screen expected, double scale = 1);

// Locked cells of a record's board.
int lockedCells(const Game& record);

// A piece's shape, wherever it is: its cells moved so that their least column and row are
// 0, in order.
std::vector<Cell> shapeOf(std::vector<Cell> cells);

// Whether a quarter turn changes how the piece looks (every piece but the square).
bool turnsVisibly(int piece);

}  // namespace kolvex::testing
