// The installed game (from the .deb, with the system's SDL2 and libmpg123): it starts from
// where the package put it, opens its window on the title screen, goes into play on Enter
// and closes cleanly. The arm64 package runs here under qemu, many times slower than a
// board: the limits below are only there to end a hung run, and measure nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <tuple>

#include "harness.h"
#include "screen_reader.h"

namespace kolvex::testing {
namespace {

// The playing screen with the falling piece where pieces enter: columns 3 to 6, the top
// rows.
bool playing(const Image& img) {
  const Reading r = readScreen(img);
  return screenProblems(r, Screen::Playing).empty() &&
         std::any_of(r.pieceCells.begin(), r.pieceCells.end(),
                     [](const Cell& c) { return c.column >= 3 && c.column <= 6 && c.row <= 3; });
}

TEST(InstalledGame, OpensOnTheTitleScreenPlaysOnEnterAndClosesCleanly) {
  XServer server(1024, 768);
  RunningGame game(server, KOLVEX_DEB_TEST_GAME);
  ASSERT_NE(game.FindWindow(60s), 0u) << "no window; standard error: " << game.ErrorOutput();

  const WindowFacts facts = game.Facts();
  EXPECT_EQ(facts.title, "Kolvex");
  EXPECT_EQ(facts.width, screenWidth);
  EXPECT_EQ(facts.height, screenHeight);

  const auto [shot, ok] = game.WaitFor(
      [](const Image& img) { return screenProblems(img, Screen::Title).empty(); }, 30s);
  if (!ok) writePpm("installed-title.ppm", shot);
  EXPECT_TRUE(ok) << "not the title screen (shot in installed-title.ppm):\n"
                  << screenProblems(shot, Screen::Title);

  // The game samples the keys once a frame: Enter is held for a while, and pressed again
  // should a slow frame have missed it.
  bool started = false;
  Image play;
  for (int attempt = 0; attempt < 3 && !started; ++attempt) {
    game.Press("Return", 500ms);
    std::tie(play, started) = game.WaitFor(playing, 10s);
  }
  if (!started) writePpm("installed-play.ppm", play);
  // The whole playing screen as the core draws it: the start prompt is gone too.
  EXPECT_TRUE(started) << "Enter did not start play (shot in installed-play.ppm):\n"
                       << screenProblems(play, Screen::Playing);

  game.AskToClose();
  const std::optional<int> status = game.WaitForExit(30s);
  ASSERT_TRUE(status.has_value()) << "still running 30 s after the close";
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(game.ErrorOutput(), "");
}

}  // namespace
}  // namespace kolvex::testing
