// The real game's frames, counted from outside (X DAMAGE reports on its window): one per
// tick, 60 a second, on the title screen and in play. A sleep that comes back early, and
// a loop that then draws and shows a frame with no tick due, fails this: frames come
// faster than the ticks, or close behind each other. A busy machine only makes frames
// late, so the rate's floor is set low enough for that (a loop sleeping through every
// other tick still fails it).
// Run on its own (nothing else in parallel), since a busy machine delays the X server too.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "frame_pace.h"
#include "harness.h"
#include "screen_reader.h"

namespace kolvex::testing {
namespace {

bool shows(const Image& img, Screen screen) {
  return readScreen(img).screen == screen;
}

void expectSteady(const std::string& displayName, Window window, const char* screen) {
  const FramePace pace = measureFramePace(displayName, window, 10s);
  std::printf("%s: %s\n", screen, describe(pace).c_str());
  ::testing::Test::RecordProperty(cat(screen, "_fps"), cat(pace.FramesPerSecond()));
  EXPECT_GE(pace.FramesPerSecond(), 45) << screen << ": " << describe(pace);
  EXPECT_LE(pace.FramesPerSecond(), 61) << screen << ": " << describe(pace);
  EXPECT_LE(pace.ShortShare(), 0.01) << screen << ": " << describe(pace);
}

TEST(FramePacing, OneFramePerTickSixtyASecondOnTheTitleAndInPlay) {
  for (const char* tool : {"Xvfb", "xdotool"}) {
    if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  XServer server(1024, 768);
  RunningGame game(server, KOLVEX_EXECUTABLE);
  ASSERT_NE(game.FindWindow(), 0u) << "no window; standard error: " << game.ErrorOutput();
  ASSERT_TRUE(game.WaitFor([](const Image& img) { return shows(img, Screen::Title); }).second);
  expectSteady(server.Name(), game.Id(), "title");

  game.Press("Return");
  ASSERT_TRUE(game.WaitFor([](const Image& img) { return shows(img, Screen::Playing); }).second)
      << "Enter did not start the game";
  expectSteady(server.Name(), game.Id(), "playing");

  game.AskToClose();
  EXPECT_EQ(game.WaitForExit(30s), 0);
}

}  // namespace
}  // namespace kolvex::testing
