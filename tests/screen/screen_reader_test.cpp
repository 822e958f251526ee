#include "screen_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <utility>

#include "draw/canvas.h"
#include "draw/colors.h"
#include "flow/messages.h"
#include "reference_screens.h"
#include "rules/piece.h"

namespace kolvex::testing {
namespace {

Image drawn(const Game& record) {
  Canvas canvas;
  record.Draw(canvas);
  return toImage(canvas);
}

Image enlarged(const Image& image, int k) {
  Image out{image.width * k, image.height * k, {}};
  for (int y = 0; y < out.height; ++y) {
    for (int x = 0; x < out.width; ++x) {
      const Rgb p = image.At(x / k, y / k);
      out.pixels.insert(out.pixels.end(), {p.r, p.g, p.b});
    }
  }
  return out;
}

// As SDL stretches by a factor that is not whole: each pixel the one under its middle.
Image stretched(const Image& image, int width, int height) {
  Image out{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const Rgb p = image.At((2 * x + 1) * image.width / (2 * width),
                             (2 * y + 1) * image.height / (2 * height));
      out.pixels.insert(out.pixels.end(), {p.r, p.g, p.b});
    }
  }
  return out;
}

void set(Image& image, int x, int y, Rgb p) {
  const auto i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(image.width) +
                  static_cast<std::size_t>(x)) *
                 3;
  image.pixels[i] = p.r, image.pixels[i + 1] = p.g, image.pixels[i + 2] = p.b;
}

// Rows y0..y1 moved one pixel right, as a line drawn one pixel off.
Image shiftedRight(Image image, int y0, int y1) {
  const Image original = image;
  for (int y = y0; y <= y1; ++y) {
    for (int x = 1; x < image.width; ++x) set(image, x, y, original.At(x - 1, y));
  }
  return image;
}

const Rgb backgroundRgb{background.r, background.g, background.b};

// The runs of rows that hold anything but the background: the picture, each line of
// text, the board's rows of locked cells.
std::vector<std::pair<int, int>> inkedRows(const Image& image) {
  std::vector<std::pair<int, int>> runs;
  for (int y = 0; y < image.height; ++y) {
    bool inked = false;
    for (int x = 0; x < image.width && !inked; ++x) inked = image.At(x, y) != backgroundRgb;
    if (!inked) continue;
    if (!runs.empty() && runs.back().second == y - 1) {
      runs.back().second = y;
    } else {
      runs.push_back({y, y});
    }
  }
  return runs;
}

Screen screenOf(const Game& record) {
  return record.state == StateStart     ? Screen::Title
         : record.state == StatePlaying ? Screen::Playing
                                        : Screen::GameOver;
}

TEST(ScreenReaderTest, ReadsEachReferenceImageAsTheRecordItWasDrawnFrom) {
  for (const ReferenceScreen& screen : referenceScreens()) {
    SCOPED_TRACE(screen.name);
    const std::optional<Image> image = referenceImage(screen.name);
    ASSERT_TRUE(image);
    const Reading r = readScreen(*image);
    ASSERT_EQ(r.screen, screenOf(screen.game)) << r.problem;
    EXPECT_EQ(r.scale, 1);
    EXPECT_TRUE(r.crisp);
    EXPECT_EQ(drawn(r.record), *image);
    EXPECT_EQ(r.record.score, screen.game.score);
    EXPECT_EQ(r.record.board, screen.game.board);
    EXPECT_EQ(r.record.currentMessageIndex, screen.game.currentMessageIndex);
  }
}

TEST(ScreenReaderTest, ReadsTheReferencePlayingScreensPieceAndPreview) {
  const Reading r = readScreen(*referenceImage("playing"));
  const Game reference = referenceScreens()[1].game;
  ASSERT_EQ(r.screen, Screen::Playing) << r.problem;
  EXPECT_EQ(pieceColors[static_cast<std::size_t>(r.piece)], reference.currentPieceColor);
  EXPECT_EQ(makePieces()[static_cast<std::size_t>(r.preview)], reference.nextPiece);
  // The standing bar pokes above the top: three of its cells show.
  EXPECT_EQ(r.pieceCells, (std::vector<Cell>{{6, 0}, {6, 1}, {6, 2}}));
  EXPECT_EQ(r.pieceShape, (std::vector<Cell>{{0, 0}, {0, 1}, {0, 2}}));
}

// Cells in any order, anywhere, give their shape from the top left corner: the same for a
// piece moved, another for it turned.
TEST(ScreenReaderTest, ShapeIsTheCellsFromTheirTopLeftCorner) {
  using Cells = std::vector<Cell>;
  const Cells tUp{{0, 1}, {1, 0}, {1, 1}, {2, 1}};
  const Cells tRight{{0, 0}, {0, 1}, {0, 2}, {1, 1}};
  const std::pair<Cells, Cells> cases[] = {
      {{}, {}},
      {{{6, 0}, {6, 1}, {6, 2}}, {{0, 0}, {0, 1}, {0, 2}}},
      {{{4, 7}, {5, 6}, {5, 7}, {6, 7}}, tUp},
      {{{6, 7}, {5, 7}, {5, 6}, {4, 7}}, tUp},
      {{{0, 19}, {1, 18}, {1, 19}, {2, 19}}, tUp},
      {{{8, 3}, {8, 4}, {9, 4}, {8, 5}}, tRight},
      {{{3, 0}, {4, 0}, {3, 1}, {4, 1}}, {{0, 0}, {0, 1}, {1, 0}, {1, 1}}},
  };
  for (const auto& [cells, shape] : cases) {
    EXPECT_EQ(shapeOf(cells), shape) << ::testing::PrintToString(cells);
  }
}

// A line, a picture or the board one pixel off is no screen of the game.
TEST(ScreenReaderTest, RefusesEachScreenWithAnyOfItsLinesOnePixelOff) {
  for (const ReferenceScreen& screen : referenceScreens()) {
    const Image image = *referenceImage(screen.name);
    for (const auto& [y0, y1] : inkedRows(image)) {
      const Reading r = readScreen(shiftedRight(image, y0, y1));
      EXPECT_EQ(r.screen, Screen::Unknown) << screen.name << ", rows " << y0 << " to " << y1;
      EXPECT_NE(r.problem, "");
    }
  }
}

TEST(ScreenReaderTest, ReadsWholeScalesAsCrispAndRefusesASmoothedBlock) {
  const Image title = *referenceImage("title");
  for (const int k : {2, 3, 6}) {
    Image big = enlarged(title, k);
    Reading r = readScreen(big);
    EXPECT_EQ(r.screen, Screen::Title) << k << ": " << r.problem;
    EXPECT_EQ(r.scale, k);
    EXPECT_TRUE(r.crisp);

    set(big, 85 * k + 1, 10 * k + 1, {128, 128, 128});  // inside some block
    r = readScreen(big);
    EXPECT_EQ(r.screen, Screen::Unknown) << k;
    EXPECT_NE(r.problem.find("block"), std::string::npos) << r.problem;
  }
}

TEST(ScreenReaderTest, ReadsAFittedScaleByTheMiddleOfEachPixel) {
  const Image playing = *referenceImage("playing");
  const Reading r = readScreen(stretched(playing, 300, 600));
  EXPECT_EQ(r.screen, Screen::Playing) << r.problem;
  EXPECT_EQ(r.scale, 1.5);
  EXPECT_FALSE(r.crisp);
  EXPECT_EQ(drawn(r.record), playing);
}

TEST(ScreenReaderTest, RefusesShotsOfAnotherShapeOrSmallerThanTheScreen) {
  const Image title = *referenceImage("title");
  for (const auto& [w, h] : {std::pair{100, 200}, std::pair{200, 401}, std::pair{400, 400}}) {
    const Reading r = readScreen(stretched(title, w, h));
    EXPECT_EQ(r.screen, Screen::Unknown) << w << " x " << h;
    EXPECT_NE(r.problem.find("not the 200 x 400 screen"), std::string::npos) << r.problem;
  }
}

TEST(ScreenReaderTest, ReadsEveryMessageAndScoreOfTheGameOverScreen) {
  for (int message = -1; message < static_cast<int>(gameOverMessages.size()); ++message) {
    for (const std::int64_t score :
         {std::int64_t{0}, std::int64_t{5}, std::int64_t{10}, std::int64_t{995}, std::int64_t{1000},
          std::int64_t{70105}, std::int64_t{9876543210}}) {
      Game g;
      g.state = StateGameOver;
      g.score = score;
      if (message >= 0) {
        g.RestartCredits(1);
        g.currentMessageIndex = message;
      }
      const Reading r = readScreen(drawn(g));
      ASSERT_EQ(r.screen, Screen::GameOver) << message << ", " << score << ": " << r.problem;
      EXPECT_EQ(r.record.score, score);
      EXPECT_EQ(r.record.messages.empty() ? -1 : r.record.currentMessageIndex, message);
    }
  }
}

// Playing screens as play makes them: any piece, turned any way, anywhere on the board or
// poking above it; any preview or none; locked cells, under the preview too; any score. The
// record read draws the screen, and has its score, its piece and, where it shows, its
// preview.
TEST(ScreenReaderTest, ReadsPlayingScreensOfAnyPiecePreviewBoardAndScore) {
  std::mt19937 random(16);
  auto below = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto pieces = makePieces();
  for (int run = 0; run < 70; ++run) {
    Game g;
    g.state = StatePlaying;
    // Every third board has locked cells up under the preview (beside the score line).
    const bool underPreview = run % 3 == 0;
    for (int r = underPreview ? 1 : 3; r < height; ++r) {
      for (int c = 0; c < width; ++c) g.board[r][c] = (r > 2 || c >= 7) && below(3) == 0;
    }
    const int piece = run % pieceCount;
    Piece p = pieces[static_cast<std::size_t>(piece)];
    for (int turns = below(4); turns > 0; --turns) p = rotated(p);
    g.currentPiece = p;
    g.currentPieceColor = pieceColors[static_cast<std::size_t>(piece)];
    // Inside the walls and above the floor, a row above the top at most.
    std::vector<Cell> visible;
    for (bool inside = false; !inside;) {
      g.currentX = below(width + 3) - 2;
      g.currentY = below(height + 3) - 3;
      inside = true;
      visible.clear();
      for (int py = 0; py < pieceSize; ++py) {
        for (int px = 0; px < pieceSize; ++px) {
          const int c = static_cast<int>(g.currentX) + px, r = static_cast<int>(g.currentY) + py;
          if (p[py][px] == 0) continue;
          inside = inside && c >= 0 && c < width && r >= -1 && r < height;
          if (r >= 0) visible.push_back({c, r});
        }
      }
    }
    std::sort(visible.begin(), visible.end());
    for (const Cell& c : visible) g.board[c.row][c.column] = 0;
    const int preview = below(pieceCount + 1) - 1;
    if (preview >= 0) {
      g.nextPiece = pieces[static_cast<std::size_t>(preview)];
      g.nextPieceColor = pieceColors[static_cast<std::size_t>(preview)];
    }
    g.score = below(4) == 0 ? 0 : 5 * below(1 << (4 * (run % 7)));

    const Image shot = drawn(g);
    const Reading r = readScreen(shot);
    ASSERT_EQ(r.screen, Screen::Playing) << "run " << run << ": " << r.problem;
    EXPECT_EQ(drawn(r.record), shot) << run;
    EXPECT_EQ(r.record.score, g.score) << run;
    EXPECT_EQ(r.piece, visible.empty() ? -1 : piece) << run;
    EXPECT_EQ(r.pieceCells, visible) << run;
    // Locked cells and the falling piece can hide the preview, or enough of it that
    // another one, or a locked cell, would look the same.
    bool previewTellsItself = !underPreview;
    for (int other = -1; other < pieceCount; ++other) {
      Game h = g;
      h.nextPiece.reset();
      if (other >= 0) h.nextPiece = pieces[static_cast<std::size_t>(other)];
      previewTellsItself = previewTellsItself && (other == preview || drawn(h) != shot);
    }
    if (previewTellsItself) {
      EXPECT_EQ(r.preview, preview) << run;
    }
  }
}

TEST(ScreenReaderTest, RefusesPiecesThatPlayCannotShow) {
  Game g = referenceScreens()[1].game;
  Image shot = drawn(g);
  // A cell in another piece's colour.
  Image twoColours = shot;
  const Color other = pieceColors[3];
  for (int y = 300; y < 320; ++y) {
    for (int x = 20; x < 40; ++x) set(twoColours, x, y, {other.r, other.g, other.b});
  }
  EXPECT_EQ(readScreen(twoColours).screen, Screen::Unknown);
  // The falling bar's colour on a cell beside it: a shape no turn of the bar has.
  Image misshapen = shot;
  const Color bar = g.currentPieceColor;
  for (int y = 40; y < 60; ++y) {
    for (int x = 140; x < 160; ++x) set(misshapen, x, y, {bar.r, bar.g, bar.b});
  }
  const Reading r = readScreen(misshapen);
  EXPECT_EQ(r.screen, Screen::Unknown);
  EXPECT_NE(r.problem.find("no place of it"), std::string::npos) << r.problem;
}

TEST(ScreenReaderTest, NamesWhatCameClosest) {
  Image title = *referenceImage("title");
  set(title, 3, 5, {255, 255, 255});
  const Reading r = readScreen(title);
  EXPECT_EQ(r.screen, Screen::Unknown);
  EXPECT_EQ(r.problem.rfind("closest: the title screen, 1 pixels differ", 0), 0u) << r.problem;
  const std::string drawnThere = "(" + std::to_string(background.r) + "," +
                                 std::to_string(background.g) + "," + std::to_string(background.b) +
                                 ")";
  EXPECT_NE(r.problem.find("the first at (3, 5): the shot shows (255,255,255) where the core "
                           "draws " +
                           drawnThere),
            std::string::npos)
      << r.problem;
}

TEST(ScreenReaderTest, OnlyTheSquareLooksTheSameTurned) {
  for (int piece = 0; piece < pieceCount; ++piece) {
    const Piece p = makePieces()[static_cast<std::size_t>(piece)];
    EXPECT_EQ(turnsVisibly(piece), rotated(p) != p) << piece;
  }
}

}  // namespace
}  // namespace kolvex::testing
