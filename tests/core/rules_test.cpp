/*
 * Checks the rules directly on a game record, without the tick loop: fitting, turning, locking,
 * clearing rows, spawning, dealing and resetting. Tests write the board, piece and position
 * themselves and call one or two methods, so steps that play runs together, such as locking and
 * clearing, are seen apart. Where pieces are random, a second generator with the same seed
 * predicts what must come.
 */
#include <gtest/gtest.h>

#include <map>

#include "fakes.h"

namespace kolvex::testing {
namespace {

using Cells = std::vector<std::pair<std::int64_t, std::int64_t>>;

const Piece square = makePieces()[0];
const Piece bar = makePieces()[1];
const Piece standingBar = rotated(makePieces()[1]);  // matrix column 2

// x and y place the matrix's top left corner on the board, so they may be negative while the
// occupied cells are still inside. An empty board list means an empty well.
struct MoveCase {
  const char* name;
  Piece piece;
  std::vector<std::string> board;  // bottom rows
  std::int64_t x, y;
  bool fits;
};

class CanMoveTest : public ::testing::TestWithParam<MoveCase> {};

TEST_P(CanMoveTest, FitsOnlyInsideTheWellOverEmptyCells) {
  const MoveCase& c = GetParam();
  Game g;
  g.board = boardFrom(c.board);
  g.currentPiece = c.piece;
  EXPECT_EQ(g.CanMove(c.x, c.y), c.fits);
}

// The limits follow from the occupied cells, not the matrix. The standing bar sits in matrix
// column 2, so x -2 puts it on column 0 and x -3 on column -1. The square's lowest cells are in
// matrix row 2, so y 17 reaches row 19, the last, and its empty row 0 may stick out above the top
// at y -1.
INSTANTIATE_TEST_SUITE_P(
    Walls, CanMoveTest,
    ::testing::Values(
        MoveCase{"SpawnOnEmptyBoard", square, {}, 3, 0, true},
        MoveCase{"StandingBarReachesColumnZeroBeyondTheWall", standingBar, {}, -2, 5, true},
        MoveCase{"StandingBarPastTheLeftWall", standingBar, {}, -3, 5, false},
        MoveCase{"LyingBarAgainstTheLeftWall", bar, {}, 0, 5, true},
        MoveCase{"LyingBarPastTheLeftWall", bar, {}, -1, 5, false},
        MoveCase{"LyingBarAgainstTheRightWall", bar, {}, 6, 5, true},
        MoveCase{"LyingBarPastTheRightWall", bar, {}, 7, 5, false},
        MoveCase{"SquareOnTheFloor", square, {}, 3, 17, true},
        MoveCase{"SquareThroughTheFloor", square, {}, 3, 18, false},
        MoveCase{"EmptyTopRowAboveTheTopIsFine", square, {}, 3, -1, true},
        MoveCase{"OccupiedCellAboveTheTopNeverFits", square, {}, 3, -2, false},
        MoveCase{"StandingBarPokingAboveTheTop", standingBar, {}, 0, -1, false},
        MoveCase{"OnALockedCell", square, {"....#....."}, 3, 17, false},
        MoveCase{"BesideALockedCell", square, {"...#..#..."}, 3, 17, true}),
    [](const auto& test) { return std::string(test.param.name); });

// Lists cells row by row, left to right. Comparisons with a written list depend on that order.
Cells occupiedCells(const Piece& p) {
  Cells cells;
  for (int y = 0; y < pieceSize; ++y) {
    for (int x = 0; x < pieceSize; ++x) {
      if (p[y][x] != 0) cells.emplace_back(x, y);
    }
  }
  return cells;
}

TEST(RotationTest, FourTurnsGiveBackEveryPiece) {
  for (const Piece& start : makePieces()) {
    Piece p = start;
    for (int i = 0; i < 4; ++i) p = rotated(p);
    EXPECT_EQ(p, start);
    EXPECT_EQ(occupiedCells(rotated(start)).size(), 4u);
  }
}

TEST(RotationTest, SquareDoesNotChange) {
  EXPECT_EQ(rotated(square), square);
}

TEST(RotationTest, TTurnsAboutTheCentreOfItsBox) {
  // Pointing down, then left, up and right, as (column, row) cells of the matrix.
  const std::vector<Cells> expected = {
      {{1, 1}, {2, 1}, {3, 1}, {2, 2}},
      {{2, 1}, {1, 2}, {2, 2}, {2, 3}},
      {{1, 1}, {0, 2}, {1, 2}, {2, 2}},
      {{1, 0}, {1, 1}, {2, 1}, {1, 2}},
  };
  // Each turn takes cell (x, y) to (3 - y, x): (3, 1) moves to (2, 3) and (2, 2) to (1, 2), which
  // gives the second list. The square maps onto itself under the same rule.
  Piece t = makePieces()[6];
  for (const Cells& cells : expected) {
    EXPECT_EQ(occupiedCells(t), cells);
    t = rotated(t);
  }
}

TEST(RotationTest, SpawnedBarTurnsIntoBoardColumnFive) {
  Game g;
  g.currentPiece = bar;
  g.currentX = 3;
  g.currentY = 0;
  ASSERT_TRUE(g.CanRotate());
  g.RotatePiece();
  // The standing bar's matrix column 2 plus currentX 3 gives column 5; its four cells start at
  // currentY 0.
  EXPECT_EQ(pieceCells(g), (Cells{{5, 0}, {5, 1}, {5, 2}, {5, 3}}));
}

struct RefusedTurn {
  const char* name;
  Piece piece;
  std::vector<std::string> board;
  std::int64_t x, y;
};

class RefusedTurnTest : public ::testing::TestWithParam<RefusedTurn> {};

TEST_P(RefusedTurnTest, LeavesTheRecordAsItWas) {
  const RefusedTurn& c = GetParam();
  Game g;
  g.board = boardFrom(c.board);
  g.currentPiece = c.piece;
  g.currentX = c.x;
  g.currentY = c.y;
  // The piece must fit before the turn, or the refusal below would prove nothing about turning.
  ASSERT_TRUE(g.CanMove(c.x, c.y));
  const Game before = g;

  EXPECT_FALSE(g.CanRotate());
  EXPECT_EQ(g.currentPiece, before.currentPiece);
  EXPECT_EQ(g.currentX, before.currentX);
  EXPECT_EQ(g.board, before.board);
}

// Each bar fits as it is and hits something only when turned. At x -2 the lying bar would cover
// columns -2 to 1, and at x 7 columns 7 to 10. Standing from y 18 would reach row 21, and from y
// -1 it would start above the top. In the last case the bar lies on row 16, and standing it would
// cover rows 15 to 18 of column 5, where row 18 is taken.
INSTANTIATE_TEST_SUITE_P(
    Blocked, RefusedTurnTest,
    ::testing::Values(RefusedTurn{"StandingBarAtTheLeftWall", standingBar, {}, -2, 5},
                      RefusedTurn{"StandingBarAtTheRightWall", standingBar, {}, 7, 5},
                      RefusedTurn{"LyingBarOnTheFloor", bar, {}, 3, 18},
                      RefusedTurn{"LyingBarUnderTheTop", bar, {}, 3, -1},
                      RefusedTurn{"LockedCellInTheWay",
                                  bar,
                                  {"..........", "..........", ".....#....", ".........."},
                                  3,
                                  15}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(LockTest, WritesOnesDropsThePieceScoresFiveAndRestartsTheSound) {
  Game g;
  FakePlayer sound;
  sound.playing = true;  // still ringing from the last lock
  g.currentPiece = makePieces()[6];
  g.currentX = 2;
  g.currentY = 17;
  g.score = 40;

  g.PlacePiece(sound);

  // Matrix row 1 lands on row 18 as columns 3 to 5, and the single cell below it on row 19 at
  // column 4.
  EXPECT_EQ(g.board, boardFrom({"...###....", "....#....."}));
  EXPECT_FALSE(g.currentPiece);
  EXPECT_EQ(g.score, 45);
  EXPECT_EQ(sound.log, "WP");
  EXPECT_EQ(sound.position, 0);
}

// A record no move makes, its piece reaching past a wall or above the top: only its cells
// on the board are written. (Row by row in memory, a cell past the right wall would land
// on the next row's first cells, one past the left on the previous row's last.)
TEST(LockTest, WritesOnlyTheCellsOnTheBoard) {
  struct OffBoard {
    const char* name;
    Piece piece;
    std::int64_t x, y;
    Cells written;
  };
  // The bar at x 8 spans columns 8 to 11, so two cells remain; at x -2 it spans -2 to 1. The
  // standing bar at y -2 covers rows -2 to 1 of column 6 and keeps rows 0 and 1.
  const OffBoard cases[] = {
      {"PastTheRightWall", bar, 8, 17, {{8, 18}, {9, 18}}},
      {"PastTheLeftWall", bar, -2, 17, {{0, 18}, {1, 18}}},
      {"AboveTheTop", standingBar, 4, -2, {{6, 0}, {6, 1}}},
  };
  for (const OffBoard& c : cases) {
    Game g;
    FakePlayer sound;
    g.currentPiece = c.piece;
    g.currentX = c.x;
    g.currentY = c.y;
    g.PlacePiece(sound);
    Board expected{};
    for (const auto& [x, y] : c.written) expected[y][x] = 1;
    EXPECT_EQ(g.board, expected) << c.name;
  }
}

TEST(LockTest, LandingThatFillsOneRowAddsOneHundredAndFive) {
  Game g;
  FakePlayer sound;
  g.board = boardFrom({"###....###"});
  g.currentPiece = bar;
  g.currentX = 3;
  g.currentY = 18;  // matrix row 1 on the bottom row

  g.PlacePiece(sound);
  // Locking leaves the full row in place and earns 5; this separate call removes it and adds the
  // 100.
  g.ClearFullLines();

  EXPECT_EQ(g.score, 105);
  EXPECT_EQ(g.board, Board{});
}

struct ClearCase {
  const char* name;
  std::vector<std::string> before;
  std::vector<std::string> after;
  std::int64_t points;
};

class ClearTest : public ::testing::TestWithParam<ClearCase> {};

TEST_P(ClearTest, RemovesEveryFullRowAndDropsTheRest) {
  const ClearCase& c = GetParam();
  Game g;
  g.board = boardFrom(c.before);
  g.ClearFullLines();
  EXPECT_EQ(g.board, boardFrom(c.after));
  EXPECT_EQ(g.score, c.points);
}

// Rows are given from the bottom up to the first string, so a shorter list after clearing means
// the rest has dropped. In the second case the two top rows fall by two, and the row between the
// full ones by one.
INSTANTIATE_TEST_SUITE_P(
    Rows, ClearTest,
    ::testing::Values(
        ClearCase{"NoFullRow", {"#.#.#.#.#.", "#########."}, {"#.#.#.#.#.", "#########."}, 0},
        ClearCase{"TwoFullRowsAroundAPartialOne",
                  {"#.........", ".#........", "##########", "..#.......", "##########"},
                  {"#.........", ".#........", "..#......."},
                  200},
        ClearCase{"FourRowsAtOnceEarnNoBonus",
                  {"...#......", "##########", "##########", "##########", "##########"},
                  {"...#......"},
                  400},
        ClearCase{"FullTopRow", {"##########", "..........", "........#."}, {"........#."}, 100}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(SpawnTest, FirstSpawnDrawsTwiceThenOnceEach) {
  Game g;
  Random random(99);
  // Draws the same sequence as random, so each createNewPiece on it must match the spawn's next
  // draw, in order: first the falling piece, then the preview.
  Random twin(99);
  g.SpawnPiece(random);
  const auto first = createNewPiece(twin);
  const auto preview = createNewPiece(twin);
  EXPECT_EQ(g.currentPiece, first.first);
  EXPECT_EQ(g.currentPieceColor, first.second);
  EXPECT_EQ(g.nextPiece, preview.first);
  EXPECT_EQ(g.nextPieceColor, preview.second);
  EXPECT_EQ(g.currentX, 3);
  EXPECT_EQ(g.currentY, 0);

  g.currentPiece.reset();
  // A position left over from the last piece, to show that spawning sets it back to 3, 0.
  g.currentX = 7;
  g.currentY = 12;
  g.SpawnPiece(random);
  const auto next = createNewPiece(twin);
  EXPECT_EQ(g.currentPiece, preview.first);
  EXPECT_EQ(g.currentPieceColor, preview.second);
  EXPECT_EQ(g.nextPiece, next.first);
  EXPECT_EQ(g.nextPieceColor, next.second);
  EXPECT_EQ(g.currentX, 3);
  EXPECT_EQ(g.currentY, 0);
}

TEST(SpawnTest, PiecesEnterOnBoardRowsOneAndTwo) {
  Game g;
  Random random(11);
  // With a preview already set, the spawn brings in that piece and draws just the following one.
  g.nextPiece = bar;
  g.currentX = 7;  // where the last piece locked
  g.currentY = 12;
  g.SpawnPiece(random);
  EXPECT_EQ(pieceCells(g), (Cells{{3, 1}, {4, 1}, {5, 1}, {6, 1}}));
  g.nextPiece = square;
  g.SpawnPiece(random);
  EXPECT_EQ(pieceCells(g), (Cells{{4, 1}, {5, 1}, {4, 2}, {5, 2}}));
  // Whatever comes next: rows 1 and 2, columns 3 to 6.
  for (int i = 0; i < 50; ++i) {
    g.SpawnPiece(random);
    for (const auto& [c, r] : pieceCells(g)) {
      EXPECT_TRUE(r == 1 || r == 2) << "row " << r;
      EXPECT_TRUE(c >= 3 && c <= 6) << "column " << c;
    }
  }
}

TEST(SpawnTest, ColoursFollowTheirPieces) {
  const auto pieces = makePieces();
  Random random(5);
  for (int i = 0; i < 200; ++i) {
    const auto [piece, color] = createNewPiece(random);
    int index = 0;
    while (pieces[index] != piece) ++index;
    ASSERT_LT(index, pieceCount);
    EXPECT_EQ(color, pieceColors[index]);
  }
}

TEST(RandomTest, SameSeedSameDealAndEveryPieceEquallyLikely) {
  Random a(1234), b(1234);
  std::map<int, int> counts;
  // Starting last at -1, which is outside the range of draws, keeps the first draw from counting
  // as a repeat.
  int repeats = 0, last = -1;
  constexpr int draws = 70000;
  for (int i = 0; i < draws; ++i) {
    const int v = a.Below(pieceCount);
    ASSERT_EQ(v, b.Below(pieceCount));
    ASSERT_GE(v, 0);
    ASSERT_LT(v, pieceCount);
    ++counts[v];
    repeats += v == last;
    last = v;
  }
  // With seven pieces, 70000 draws give 10000 expected for each. The margin of 400 is about four
  // standard deviations, and the fixed seed makes the outcome the same on every run.
  for (const auto& [value, count] : counts) EXPECT_NEAR(count, draws / pieceCount, 400) << value;
  // No bag: a piece repeats about one time in seven.
  EXPECT_NEAR(repeats, draws / pieceCount, 400);
}

TEST(ResetTest, ClearsTheGameButKeepsThePreview) {
  Game g;
  Random random(3);
  g.board = boardFrom({"#.#.#.#.#.", "##########"});
  g.SpawnPiece(random);
  g.score = 1234;
  g.state = StateGameOver;
  g.moveDownTimer = 9;
  g.leftPressed = true;
  const auto preview = g.nextPiece;
  const Color previewColor = g.nextPieceColor;

  g.ResetGame();

  EXPECT_EQ(g.board, Board{});
  EXPECT_EQ(g.score, 0);
  EXPECT_FALSE(g.currentPiece);
  EXPECT_EQ(g.state, StatePlaying);
  // The reset leaves the gravity timer and the key latches as they were, so a key still held keeps
  // its latch into the new game.
  EXPECT_EQ(g.moveDownTimer, 9);
  EXPECT_TRUE(g.leftPressed);

  g.SpawnPiece(random);
  EXPECT_EQ(g.currentPiece, preview);
  EXPECT_EQ(g.currentPieceColor, previewColor);
}

}  // namespace
}  // namespace kolvex::testing
