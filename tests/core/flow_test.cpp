/*
 * Drives the game one tick at a time through a rig with fake keys, sounds and clock, then checks
 * the record and the sound logs. Many tests write the record's fields by hand to reach a position
 * at once and then feed in key snapshots. The key latches and the gravity timer carry over from
 * tick to tick, so the number and order of ticks are part of what is tested.
 */
#include <gtest/gtest.h>

#include "fakes.h"
#include "flow/messages.h"
#include "flow/speed.h"

namespace kolvex::testing {
namespace {

// Relies on the order of makePieces: 0 is the square, 1 the bar. The square fills matrix columns
// and rows 1 and 2, so at currentX 3 it covers board columns 4 and 5.
const Piece square = makePieces()[0];
const Piece bar = makePieces()[1];

// A rig in play with a known falling piece at a known place.
Rig playing(const Piece& piece, std::int64_t x, std::int64_t y, const Board& board = {}) {
  Rig rig;
  rig.StartPlaying();
  rig.game.board = board;
  // Written straight into the record with no fit check, so the caller must pick a place where the
  // piece fits. With a piece already set, the first tick does not spawn one.
  rig.game.currentPiece = piece;
  rig.game.currentX = x;
  rig.game.currentY = y;
  rig.game.moveDownTimer = 0;
  return rig;
}

TEST(SpeedTest, ThresholdFallsWithScoreAndStopsAtTen) {
  // The values follow 32 - score / 500 in whole numbers, held at 10: 5499 gives 32 - 10 = 22, and
  // 11000 gives 32 - 22 = 10.
  const std::pair<std::int64_t, std::int64_t> table[] = {
      {0, 32},     {499, 32},   {500, 31},   {999, 31},   {5000, 22},  {5499, 22},
      {10500, 11}, {10999, 11}, {11000, 10}, {11500, 10}, {100000, 10}};
  for (const auto& [score, threshold] : table) EXPECT_EQ(speedThreshold(score), threshold) << score;
}

TEST(GravityTest, FallsOneRowEveryThresholdPlusOneTicks) {
  for (const auto& [score, ticks] :
       {std::pair{0, 33}, {499, 33}, {500, 32}, {11000, 11}, {50000, 11}}) {
    Rig rig = playing(square, 3, 0);
    rig.game.score = score;
    rig.Ticks(ticks - 1);
    EXPECT_EQ(rig.game.currentY, 0) << score;
    rig.Tick();
    EXPECT_EQ(rig.game.currentY, 1) << score;
    // The timer restarts with the step, so the second row takes the full count again: 33 ticks at
    // score 0, not 32.
    rig.Ticks(ticks);
    EXPECT_EQ(rig.game.currentY, 2) << score;
  }
}

TEST(TitleTest, EnterStartsPlayAndTheThemeRepeatsUntilThen) {
  Rig rig;
  rig.Tick();
  EXPECT_EQ(rig.Sound(startSound).log, "WP");
  rig.Ticks(5);
  EXPECT_EQ(rig.Sound(startSound).log, "WP") << "a playing theme is left alone";
  rig.Sound(startSound).Finish();
  rig.Tick();
  EXPECT_EQ(rig.Sound(startSound).log, "WPWP") << "an ended theme starts again from its start";
  EXPECT_EQ(rig.Sound(startSound).position, 0);

  rig.Tick({.enter = true});
  EXPECT_EQ(rig.game.state, StatePlaying);
  EXPECT_EQ(rig.Sound(startSound).log, "WPWPS");
  EXPECT_FALSE(rig.game.currentPiece) << "the first playing tick spawns";
  rig.Tick();
  EXPECT_TRUE(rig.game.currentPiece);
}

TEST(TitleTest, OnlyEnterLeavesTheTitle) {
  Rig rig;
  rig.Ticks(3, {.space = true, .left = true, .right = true, .down = true, .r = true});
  EXPECT_EQ(rig.game.state, StateStart);
}

TEST(LatchTest, HeldLeftAndRightMoveOnePerPress) {
  Rig rig = playing(square, 3, 0);
  rig.Ticks(5, {.left = true});
  EXPECT_EQ(rig.game.currentX, 2);
  // A tick without the key releases the latch, so the next press counts as new.
  rig.Tick();
  rig.Tick({.left = true});
  EXPECT_EQ(rig.game.currentX, 1);
  rig.Ticks(5, {.right = true});
  EXPECT_EQ(rig.game.currentX, 2);
}

TEST(LatchTest, BlockedMoveLeavesTheLatchClearSoTheHeldKeyMovesOnceFree) {
  // A locked cell left of the square blocks it; the key stays held while it is cleared.
  Rig rig = playing(square, 3, 0);
  // The square covers columns 4 and 5 of rows 1 and 2, so a step left needs this cell.
  rig.game.board[1][3] = 1;
  rig.Ticks(3, {.left = true});
  EXPECT_EQ(rig.game.currentX, 3);
  EXPECT_FALSE(rig.game.leftPressed);
  rig.game.board[1][3] = 0;
  rig.Ticks(3, {.left = true});
  EXPECT_EQ(rig.game.currentX, 2);
}

TEST(LatchTest, SpaceHeldWhenPlayBeginsWaitsForAFreshPress) {
  Rig rig;
  // The piece the first playing tick spawns, known from the same seed; one that a turn
  // changes, or the test could not tell a turn from none.
  Random sameSeed(7);
  const Piece first = createNewPiece(sameSeed).first;
  ASSERT_NE(rotated(first), first);
  rig.Tick({.enter = true, .space = true});
  rig.Ticks(3, {.space = true});
  EXPECT_EQ(*rig.game.currentPiece, first) << "turned by the Space held since the title";
  // A tick without Space releases the latch; the three held ticks after it give one turn, not
  // three.
  rig.Tick();
  rig.Ticks(3, {.space = true});
  EXPECT_EQ(*rig.game.currentPiece, rotated(first));
}

TEST(LatchTest, WithoutSpaceTheFirstPlayingTickClearsTheLatch) {
  Rig rig;
  rig.Tick({.enter = true});
  rig.Tick();
  const Piece spawned = *rig.game.currentPiece;
  rig.Tick({.space = true});
  EXPECT_EQ(*rig.game.currentPiece, rotated(spawned));
}

TEST(LatchTest, RefusedTurnIsTriedAgainEveryTickWhileSpaceIsHeld) {
  Rig rig = playing(bar, 3, 17);  // lying on row 18: standing up would go through the floor
  rig.Ticks(2, {.space = true});
  EXPECT_EQ(*rig.game.currentPiece, bar);
  EXPECT_FALSE(rig.game.spacePressed);
  rig.game.currentY = 10;
  rig.Tick({.space = true});
  EXPECT_EQ(*rig.game.currentPiece, rotated(bar));
}

TEST(DownTest, DownAndGravityMayEachMoveTheSameTick) {
  Rig rig = playing(square, 3, 0);
  // Makes gravity due on the next tick, which then moves the piece two rows, one for Down and one
  // for gravity. The timer starts over, so the tick after that adds Down's row alone.
  rig.game.moveDownTimer = speedThreshold(0);
  rig.Tick({.down = true});
  EXPECT_EQ(rig.game.currentY, 2);
  rig.Tick({.down = true});
  EXPECT_EQ(rig.game.currentY, 3);
}

TEST(DownTest, PieceRestsOnTheStackUntilAGravityStepLocksIt) {
  Rig rig = playing(square, 3, 0);
  rig.Ticks(17, {.down = true});
  EXPECT_EQ(rig.game.currentY, 17);  // on the floor
  rig.Ticks(5, {.down = true});
  EXPECT_TRUE(rig.game.currentPiece);
  EXPECT_EQ(rig.game.board, Board{});
  EXPECT_EQ(rig.Sound(placeSound).log, "");

  // Still movable while it rests.
  rig.Tick({.left = true, .down = true});
  EXPECT_EQ(rig.game.currentX, 2);

  // 17 + 5 + 1 = 23 ticks have passed since the timer was 0. Nine more bring it to the threshold
  // of 32, and the tick after those is the gravity step that locks.
  rig.Ticks(static_cast<int>(speedThreshold(0)) - 23, {.down = true});
  EXPECT_EQ(rig.Sound(placeSound).log, "") << "the gravity step is one tick away";
  rig.Tick({.down = true});
  EXPECT_EQ(rig.game.board, boardFrom({"...##.....", "...##....."}));
  EXPECT_EQ(rig.game.score, 5);
  EXPECT_EQ(rig.Sound(placeSound).log, "WP");
  EXPECT_EQ(rig.game.currentY, 0) << "the next piece enters at once";
}

TEST(DownTest, TwoQuickLocksRestartTheCollisionSoundEachTime) {
  Rig rig = playing(square, 3, 17);
  rig.game.moveDownTimer = speedThreshold(0);
  rig.Tick();
  // Replaces the piece that the first lock spawned. At x 6 the square lands on columns 7 and 8,
  // clear of the one locked on 4 and 5.
  rig.game.currentPiece = square;
  rig.game.currentX = 6;
  rig.game.currentY = 17;
  rig.game.moveDownTimer = speedThreshold(0);
  rig.Tick();
  EXPECT_EQ(rig.Sound(placeSound).log, "WPWP");
  EXPECT_EQ(rig.game.score, 10);
}

// Locks a square into a well whose spawn area is already taken, ending the game.
void endGame(Rig& rig) {
  rig.game.board = {};
  rig.game.board[1][5] = 1;  // every piece enters over board column 5, row 1
  rig.game.currentPiece = square;
  // The square's matrix column 0 is empty, so x -1 is still inside the well: it rests on columns 0
  // and 1.
  rig.game.currentX = -1;
  rig.game.currentY = 17;
  // Makes gravity due on the single tick below whatever the score; 730, for example, has a
  // threshold of 31.
  rig.game.moveDownTimer = speedThreshold(rig.game.score);
  rig.Tick();
}

TEST(GameOverTest, EndsOnTheLockWhoseNextPieceCannotEnter) {
  Rig rig;
  rig.StartPlaying();
  endGame(rig);
  EXPECT_EQ(rig.game.state, StateGameOver);
  EXPECT_EQ(rig.Sound(placeSound).log, "WP");
  EXPECT_EQ(rig.Sound(gameOverSound).log, "WP");
  EXPECT_TRUE(rig.game.messages.empty()) << "the credits begin on the next tick";

  rig.Tick();
  EXPECT_EQ(rig.game.messages.size(), gameOverMessages.size());
  EXPECT_EQ(rig.game.gameOverTime, rig.clock.now);
  EXPECT_EQ(rig.Sound(gameOverSound).log, "WP") << "the music plays once";
}

TEST(GameOverTest, RRestartsOnceWithThePreviewOfTheEndedGame) {
  Rig rig;
  rig.StartPlaying();
  rig.game.score = 730;
  endGame(rig);
  rig.Tick();
  // Read after the game has ended, so this is the piece waiting behind the one that could not
  // enter.
  const auto preview = rig.game.nextPiece;
  const Color previewColor = rig.game.nextPieceColor;

  rig.Tick({.r = true});
  EXPECT_EQ(rig.game.state, StatePlaying);
  EXPECT_EQ(rig.Sound(gameOverSound).log, "WPS");
  EXPECT_EQ(rig.game.score, 0);
  EXPECT_EQ(rig.game.board, Board{});

  rig.Tick({.r = true});
  EXPECT_EQ(rig.game.currentPiece, preview);
  EXPECT_EQ(rig.game.currentPieceColor, previewColor);
  rig.Ticks(100, {.r = true});
  EXPECT_EQ(rig.game.state, StatePlaying);
  EXPECT_EQ(rig.Sound(gameOverSound).log, "WPS") << "R does nothing in play";
}

TEST(GameOverTest, CreditsCycleEveryThreeSecondsFromTheFirstOnEachGameOver) {
  Rig rig;
  rig.StartPlaying();
  for (int round = 0; round < 2; ++round) {
    // The first round ends at 30 s on index 10 mod 8 = 2. The second must begin at 0 again
    // although 40 s pass in between, so the index and the time it counts from both have to be
    // renewed.
    endGame(rig);
    // Ten ticks a second of fake time, for 30 seconds: index = whole 3 s periods, mod 8.
    for (int tenth = 0; tenth <= 300; ++tenth) {
      rig.Tick();
      ASSERT_EQ(rig.game.currentMessageIndex, (tenth / 30) % 8)
          << "round " << round << " at " << tenth / 10.0 << " s";
      rig.clock.AdvanceSeconds(0.1);
    }
    rig.Tick({.r = true});
    rig.clock.AdvanceSeconds(40);
    rig.Tick();
  }
}

TEST(UpdateTest, AnyOtherStateDoesNothing) {
  for (const std::int64_t state : {std::int64_t{0}, std::int64_t{1}, std::int64_t{6}}) {
    Rig rig;
    rig.game.state = state;
    rig.Ticks(100, {.enter = true, .space = true, .left = true, .down = true, .r = true});
    EXPECT_EQ(rig.game.state, state);
    EXPECT_FALSE(rig.game.currentPiece);
    for (const FakePlayer& sound : rig.players) EXPECT_EQ(sound.log, "");
  }
}

TEST(LayoutTest, AlwaysTheLogicalScreen) {
  const Game g;
  for (const auto& [w, h] : {std::pair{0, 0}, {200, 400}, {1920, 1080}, {-5, 99999}}) {
    EXPECT_EQ(g.Layout(w, h), (std::pair{200, 400}));
  }
}

}  // namespace
}  // namespace kolvex::testing
