/*
 * Checks drawing by reading pixels back from a canvas. The first tests exercise the canvas itself:
 * blending, clipping and text; the later ones set up a game's fields by hand, let it draw, and
 * look at the result. Most checks reduce a region to the bounding box of whatever is not
 * background, or the canvas to its set of colours, so they depend on the background being painted
 * first, by the test or by the game's own drawing.
 */
#include <gtest/gtest.h>

#include <set>

#include "draw/canvas.h"
#include "draw/colors.h"
#include "draw/font.h"
#include "fakes.h"
#include "image.h"

namespace kolvex::testing {
namespace {

// The empty box starts inside out, so the first pixel found sets all four edges, and a region
// without ink compares equal to Box{}.
struct Box {
  int x0 = screenWidth, y0 = screenHeight, x1 = -1, y1 = -1;  // inclusive; empty if x1 < x0
  friend bool operator==(const Box&, const Box&) = default;
};

// The bounding box of the pixels in a region that differ from the background.
Box ink(const Canvas& c, int left, int top, int right, int bottom) {
  Box box;
  for (int y = top; y <= bottom; ++y) {
    for (int x = left; x <= right; ++x) {
      if (c.At(x, y) == background) continue;
      box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
    }
  }
  return box;
}

// Covers the whole canvas, in packed form, so a single stray pixel adds an entry and fails an
// exact comparison.
std::set<std::uint32_t> coloursIn(const Canvas& c) {
  std::set<std::uint32_t> colours(c.Pixels(), c.Pixels() + screenWidth * screenHeight);
  return colours;
}

TEST(CanvasTest, PreviewWhiteComesOutOpaqueOnAnyBackground) {
  // Every background the game draws on is opaque.
  for (const Color under : {Color{0, 0, 0, 255}, background, pieceColors[3], pieceColors[5],
                            Color{255, 255, 255, 255}}) {
    Canvas c;
    c.Fill(under);
    c.FillRect(0, 0, 1, 1, previewColor);
    EXPECT_EQ(c.At(0, 0), white);
  }
}

TEST(CanvasTest, TranslucentSourceOverAddsTheRemainderOfTheDestination) {
  // The expected values also pin rounding to the nearest: cutting off the fraction would give 139
  // and 49.
  Canvas c;
  c.Fill({200, 100, 0, 255});
  c.FillRect(0, 0, 1, 1, {40, 0, 20, 128});  // premultiplied half-transparent
  // 40 + 200 * 127/255 = 139.6; 0 + 100 * 127/255 = 49.8; 20 + 0; 128 + 255 * 127/255 = 255
  EXPECT_EQ(c.At(0, 0), (Color{140, 50, 20, 255}));
}

TEST(CanvasTest, RectanglesCoverExactlyTheirPixelsAndClipAtTheEdges) {
  struct Case {
    int x, y, w, h;
    Box covered;
  };
  // A rectangle at -5, 10 wide, keeps columns 0 to 4, and one at 195, 20 wide, stops at 199. The
  // one at -50 ends before column 0 and the zero-width one has no pixels, so both must leave the
  // box empty.
  const Case cases[] = {
      {10, 20, 3, 2, {10, 20, 12, 21}},
      {-5, -5, 10, 8, {0, 0, 4, 2}},
      {195, 395, 20, 20, {195, 395, 199, 399}},
      {-50, 10, 20, 5, {}},
      {0, 0, 0, 10, {}},
      {0, 0, 200, 400, {0, 0, 199, 399}},
  };
  for (const Case& k : cases) {
    Canvas c;
    c.Fill(background);
    c.FillRect(k.x, k.y, k.w, k.h, white);
    EXPECT_EQ(ink(c, 0, 0, 199, 399), k.covered) << k.x << "," << k.y;
  }
}

TEST(CanvasTest, TextSetsGlyphPixelsToTheColourAndLeavesTheRest) {
  Canvas c;
  c.Fill(background);
  const Color pink{255, 102, 255, 255};
  c.Text("Wg|", 20, 50, pink);
  const Box box = ink(c, 0, 0, 199, 399);
  EXPECT_GE(box.x0, 20);
  // Three advances of 7 from 20 end at column 40, the last one the text may touch.
  EXPECT_LE(box.x1, 20 + 3 * glyphAdvance - 1);
  EXPECT_GE(box.y0, 50 - glyphAscent);
  EXPECT_EQ(box.y1, 50 + 1) << "descenders reach one row under the baseline";
  // Exactly two colours means that glyph edges are not blended with the background.
  EXPECT_EQ(coloursIn(c), (std::set{Canvas::Pack(background), Canvas::Pack(pink)}));
}

TEST(CanvasTest, PenAdvancesSevenPixelsAndNewlineStartsALineBelow) {
  Canvas one, two;
  one.Fill(background);
  two.Fill(background);
  one.Text("AB", 10, 40, white);
  two.Text("A", 10, 40, white);
  two.Text("B", 17, 40, white);
  EXPECT_EQ(toImage(one), toImage(two));

  Canvas lines, apart;
  lines.Fill(background);
  apart.Fill(background);
  lines.Text("Hi\nyo", 30, 100, white);
  apart.Text("Hi", 30, 100, white);
  // The newline takes the pen back to x 30 and moves the baseline 13 rows down, from 100 to 113.
  apart.Text("yo", 30, 113, white);
  EXPECT_EQ(toImage(lines), toImage(apart));
}

TEST(CanvasTest, CharactersOutsidePrintableAsciiShareTheReplacementGlyph) {
  auto drawn = [](std::string_view s) {
    Canvas c;
    c.Fill(background);
    c.Text(s, 0, 20, white);
    return toImage(c);
  };
  // A control character, DEL and a byte above 127 must all look alike; the last is negative where
  // char is signed, so it also tests the lower bound of the glyph lookup.
  const auto replacement = drawn("\x01");
  EXPECT_NE(replacement, drawn(" "));
  EXPECT_EQ(drawn("\x7f"), replacement);
  EXPECT_EQ(drawn("\xe9"), replacement);
  EXPECT_NE(drawn("?"), replacement);
}

TEST(DrawTest, OtherStatesPaintTheBackgroundOnly) {
  for (const std::int64_t state : {std::int64_t{0}, std::int64_t{2}, std::int64_t{6}}) {
    Game g;
    // The score, piece and message are set so that drawing any of them would add a colour, and the
    // canvas starts white so that a missing background would show.
    g.state = state;
    g.score = 50;
    g.currentPiece = makePieces()[0];
    g.messages = {"x"};
    Canvas c;
    c.Fill(white);
    g.Draw(c);
    EXPECT_EQ(coloursIn(c), std::set{Canvas::Pack(background)});
  }
}

TEST(DrawTest, LockedCellsAreWhiteAndTheFallingPieceKeepsItsColour) {
  Game g;
  g.state = StatePlaying;
  // Cells are 20 pixels wide, so row 19, column 0 covers x 0 to 19 and y 380 to 399: (5, 385) is
  // inside it and (25, 385) is in the empty cell beside it.
  g.board[19][0] = 1;
  g.currentPiece = makePieces()[0];
  g.currentPieceColor = pieceColors[0];
  // The piece's top left filled cell is at matrix column 1, row 1, hence column 4, row 11 and
  // pixel (80, 220). It is two cells each way, so (119, 259) is its last pixel and x 120 is
  // already outside.
  g.currentX = 3;
  g.currentY = 10;
  Canvas c;
  g.Draw(c);
  EXPECT_EQ(c.At(5, 385), white);
  EXPECT_EQ(c.At(25, 385), background);
  EXPECT_EQ(c.At(80, 220), pieceColors[0]);  // board column 4, row 11
  EXPECT_EQ(c.At(119, 259), pieceColors[0]);
  EXPECT_EQ(c.At(120, 220), background);
}

TEST(DrawTest, FallingCellsOffTheBoardAreNotDrawn) {
  Game g;
  g.state = StatePlaying;
  g.currentPiece = rotated(makePieces()[1]);  // standing in matrix column 2
  // Matrix column 2 at currentX 4 is board column 6, x 120 to 139. Of the four cells, those in
  // rows -2 and -1 are dropped and rows 0 and 1 fill y 0 to 39.
  g.currentPieceColor = pieceColors[1];
  g.currentX = 4;
  g.currentY = -2;  // two cells above row 0
  Canvas c;
  g.Draw(c);
  EXPECT_EQ(ink(c, 0, 40, 199, 399), Box{});
  EXPECT_EQ(ink(c, 100, 0, 199, 399), (Box{120, 0, 139, 39}));

  g.currentPiece = makePieces()[1];  // lying: columns 8 to 11 when currentX is 8
  // Only columns 8 and 9 are on the board, x 160 to 199; the filled matrix row is 1, so the piece
  // lies in board row 6, y 120 to 139.
  g.currentX = 8;
  g.currentY = 5;
  g.Draw(c);
  EXPECT_EQ(ink(c, 0, 100, 199, 399), (Box{160, 120, 199, 139}));
}

TEST(DrawTest, GameOverScoreLineShiftsLeftAsItGrowsADigit) {
  // The first column of "S" inside its cell, from a lone glyph.
  Canvas probe;
  probe.Fill(background);
  probe.Text("S", 0, 30, white);
  // The table holds pen positions, while the box finds the first inked column; this offset links
  // the two.
  const int offset = ink(probe, 0, 0, 10, 40).x0;

  // Each digit count is tried at both ends of its range. The start moves left by 4 and then by 3
  // pixels a digit, but six digits start where five do.
  const std::pair<std::int64_t, int> table[] = {{0, 73},     {9, 73},     {10, 69},   {99, 69},
                                                {100, 66},   {999, 66},   {1000, 63}, {9999, 63},
                                                {10000, 60}, {987654, 60}};
  for (const auto& [score, x] : table) {
    Game g;
    g.state = StateGameOver;
    g.score = score;
    Canvas c;
    g.Draw(c);
    EXPECT_EQ(ink(c, 0, 0, 199, 40).x0, x + offset) << score;
  }
}

TEST(DrawTest, MessageLineFollowsTheIndexAndTheAddressShowsOnlyUnderTheLast) {
  Game g;
  g.state = StateGameOver;
  Canvas c;
  g.Draw(c);
  EXPECT_EQ(ink(c, 0, 240, 199, 290), Box{}) << "no messages yet: no line";

  g.RestartCredits(1);
  const Color expected[] = {white,
                            {255, 102, 102, 255},
                            {255, 102, 102, 255},
                            {255, 102, 255, 255},
                            {255, 255, 102, 255},
                            {102, 255, 102, 255},
                            {102, 178, 255, 255},
                            {102, 178, 255, 255}};
  // The same canvas is reused, so each Draw must also wipe the previous line, or its colour would
  // turn up in the set below.
  for (int i = 0; i < 8; ++i) {
    g.currentMessageIndex = i;
    g.Draw(c);
    const Box line = ink(c, 0, 240, 199, 262);
    ASSERT_NE(line, Box{}) << i;
    EXPECT_EQ(c.At(line.x0, line.y0).a, 255);
    std::set<std::uint32_t> inLine;
    for (int y = 240; y <= 262; ++y) {
      for (int x = 0; x < 200; ++x) inLine.insert(Canvas::Pack(c.At(x, y)));
    }
    EXPECT_EQ(inLine, (std::set{Canvas::Pack(background), Canvas::Pack(expected[i])})) << i;
    // Rows 240 to 262 hold the message and rows 263 to 290 the address, so the two are checked
    // apart.
    const Box address = ink(c, 0, 263, 199, 290);
    if (i == 7) {
      EXPECT_GE(address.x0, 41);
      // The right limit is 41 + 17 * 7 = 160.
      EXPECT_LE(address.x1, 41 + 17 * glyphAdvance);
    } else {
      EXPECT_EQ(address, Box{}) << i;
    }
  }
  g.currentMessageIndex = 8;
  g.Draw(c);
  EXPECT_EQ(ink(c, 0, 240, 199, 290), Box{}) << "an index past the list draws no line";
}

TEST(DrawTest, SkylineHasItsSixtyTwoBlocks) {
  Game g;
  g.state = StateGameOver;
  Canvas c;
  g.Draw(c);
  int blocks = 0;
  for (int y = 300; y < 400; y += 10) {
    // Looks at two opposite corners of each 10 x 10 cell in the bottom 100 rows, 200 cells in all,
    // and adds 1 only when both are white.
    for (int x = 0; x < 200; x += 10) blocks += c.At(x, y) == white && c.At(x + 9, y + 9) == white;
  }
  EXPECT_EQ(blocks, 62);
}

}  // namespace
}  // namespace kolvex::testing
