// The real game played with game controllers: SDL's virtual ones, plugged into the running
// game by the input shim after its window opened, and every screen read back from
// screenshots as the keyboard tests do.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "harness.h"
#include "screen_reader.h"
#include "virtual_controllers.h"
#include "window_fixture.h"

namespace kolvex::testing {
namespace {

constexpr int stickLeft = -32768, stickRight = 32767;  // all the way

class ControllerTest : public WindowTest {
 protected:
  // The game on its title screen with controller `slot` plugged in.
  void StartWithController(const std::string& slot = "one") {
    ASSERT_NO_FATAL_FAILURE(Start({}, pads_.Environment()));
    Await("title", checkTitle);
    pads_.Attach(slot);
  }

  Image StartPlay(const std::string& slot = "one") {
    pads_.Tap(slot, "start");
    return Await("playing", checkFreshPlay);
  }

  // The falling piece after the test's move: the same shape `columns` further right.
  Cells ExpectMoved(const Cells& before, int columns, const std::string& what) {
    const Cells moved = fallingCells(AwaitChange(before));
    EXPECT_EQ(shapeOf(moved), shapeOf(before)) << what << " changed the piece's shape";
    EXPECT_EQ(leftColumn(moved), leftColumn(before) + columns)
        << what << " did not move the piece " << columns << " column(s)";
    return moved;
  }

  // With Down no longer held the piece only drifts down with gravity (a row in about
  // half a second), where a held Down would have brought it to the floor and locked it.
  void ExpectNoFastFall(const std::string& what) {
    const Cells before = fallingCells(game_->Screenshot());
    std::this_thread::sleep_for(1000ms);
    const Image after = game_->Screenshot();
    EXPECT_EQ(lockedCells(readScreen(after).record), 0) << what << ": the piece fell and locked";
    EXPECT_LE(topRow(fallingCells(after)), topRow(before) + 3) << what << ": still falling fast";
  }

  // Holds Down on the controller until the piece is well on its way, before the floor.
  void HoldDownUntilFalling(const std::string& slot = "one") {
    pads_.Press(slot, "dpdown");
    EXPECT_TRUE(
        game_->WaitFor([](const Image& img) { return topRow(fallingCells(img)) >= 3; }).second)
        << "Down on the controller does not bring the piece down";
  }

  VirtualControllers pads_;
};

TEST_F(ControllerTest, StartStartsThePadMovesAndATurns) {
  ASSERT_NO_FATAL_FAILURE(StartWithController());
  Cells cells = AwaitTurnablePiece(StartPlay());
  ASSERT_EQ(cells.size(), 4u);

  pads_.Tap("one", "dpleft");
  cells = ExpectMoved(cells, -1, "D-pad left");
  pads_.Tap("one", "dpright");
  cells = ExpectMoved(cells, 1, "D-pad right");

  pads_.Tap("one", "a");
  const Cells turned = fallingCells(game_
                                        ->WaitFor([&](const Image& img) {
                                          const Cells c = fallingCells(img);
                                          return c.size() == 4 && shapeOf(c) != shapeOf(cells);
                                        })
                                        .first);
  EXPECT_NE(shapeOf(turned), shapeOf(cells)) << "A did not turn the piece";
  CloseAndExpectCleanExit();
}

// Pushed past half way the stick moves the piece once, as a key press does; less is the
// dead zone.
TEST_F(ControllerTest, TheLeftStickMovesThePiecePastHalfWay) {
  ASSERT_NO_FATAL_FAILURE(StartWithController());
  Cells cells = fallingCells(StartPlay());

  pads_.Axis("one", "leftx", stickLeft);
  cells = ExpectMoved(cells, -1, "The stick pushed left");
  std::this_thread::sleep_for(300ms);
  const Cells held = fallingCells(game_->Screenshot());
  EXPECT_EQ(leftColumn(held), leftColumn(cells)) << "a stick held left moved on";
  cells = held;
  pads_.Axis("one", "leftx", 0);

  pads_.Axis("one", "leftx", stickRight * 4 / 10);
  std::this_thread::sleep_for(300ms);
  const Cells resting = fallingCells(game_->Screenshot());
  EXPECT_EQ(leftColumn(resting), leftColumn(cells)) << "a stick pushed 40 % moved the piece";

  pads_.Axis("one", "leftx", stickRight);
  ExpectMoved(resting, 1, "The stick pushed right");
  pads_.Axis("one", "leftx", 0);
  CloseAndExpectCleanExit();
}

TEST_F(ControllerTest, HeldPadDownEndsTheGameAndStartBeginsANewOne) {
  ASSERT_NO_FATAL_FAILURE(StartWithController());
  StartPlay();
  pads_.Press("one", "dpdown");
  Await("game-over", checkGameOver, 60s);
  pads_.Release("one", "dpdown");
  pads_.Tap("one", "start");
  Await("new-game", checkFreshPlay);
  CloseAndExpectCleanExit();
}

// A controller gone while Down is held on it leaves no Down behind.
TEST_F(ControllerTest, UnpluggingWhileDownIsHeldStopsTheFastFall) {
  ASSERT_NO_FATAL_FAILURE(StartWithController());
  StartPlay();
  HoldDownUntilFalling();
  pads_.Detach("one");
  ExpectNoFastFall("unplugged");
  CloseAndExpectCleanExit();
}

// Plugged in during play, beside the first, a second controller plays as well; the
// first still does.
TEST_F(ControllerTest, ASecondControllerPlaysToo) {
  ASSERT_NO_FATAL_FAILURE(StartWithController("one"));
  const Cells cells = fallingCells(StartPlay("one"));
  pads_.Attach("two");
  pads_.Tap("two", "dpright");
  ExpectMoved(cells, 1, "D-pad right on the second controller");
  const Cells moved = fallingCells(game_->Screenshot());
  pads_.Tap("one", "dpleft");
  ExpectMoved(moved, -1, "D-pad left on the first controller");
  CloseAndExpectCleanExit();
}

// As with the keyboard, a controller does nothing while another window has the focus: a
// press then is not seen, and a button held as the focus goes is let go.
TEST_F(ControllerTest, IgnoredWithoutTheFocus) {
  ASSERT_NO_FATAL_FAILURE(StartWithController());
  game_->FocusElsewhere();
  pads_.Tap("one", "start");
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(checkTitle(game_->Screenshot()), "") << "Start worked without the focus";

  game_->Focus();
  StartPlay();
  HoldDownUntilFalling();
  game_->FocusElsewhere();
  ExpectNoFastFall("focus elsewhere");
  pads_.Release("one", "dpdown");
  CloseAndExpectCleanExit();
}

}  // namespace
}  // namespace kolvex::testing
