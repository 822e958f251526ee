// The installed game (from the .deb, with the system's SDL2 and libmpg123): it starts from
// where the package put it, opens its window on the title screen, goes into play on Enter
// and closes cleanly. The arm64 package runs here under qemu, many times slower than a
// board: the limits below are only there to end a hung run, and measure nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <string>
#include <tuple>

#include "harness.h"

namespace kolvex::window_testing {
namespace {

constexpr Rgb background{50, 50, 50};
constexpr Rgb white{255, 255, 255};

// Whether every pixel of the w x h area at x, y has the colour.
bool areaIs(const Image& img, int x, int y, int w, int h, Rgb colour) {
  for (int j = y; j < y + h; ++j) {
    for (int i = x; i < x + w; ++i) {
      if (img.At(i, j) != colour) return false;
    }
  }
  return true;
}

// What is wrong with the shot as a title screen: the T picture's squares at (85, 10) and
// the empty background round it and between the text blocks.
std::string titleProblems(const Image& img) {
  if (img.width != 200 || img.height != 400) return cat("shot is ", img.width, "x", img.height);
  struct Square {
    int x, y;
    Rgb colour;
  };
  const Square squares[] = {
      {95, 20, white},      {85, 30, white},       {95, 30, white},      {105, 30, white},
      {85, 20, background}, {105, 20, background}, {95, 40, background}, {75, 30, background},
  };
  std::string problems;
  for (const Square& s : squares) {
    if (!areaIs(img, s.x, s.y, 10, 10, s.colour)) {
      problems += cat("square at ", s.x, ",", s.y, " is not ",
                      s.colour == white ? "white" : "background", "\n");
    }
  }
  if (!areaIs(img, 0, 0, 200, 10, background)) problems += "top band is not background\n";
  if (!areaIs(img, 0, 160, 200, 60, background))
    problems += "gap between the texts is not background\n";
  return problems;
}

// Whether a falling piece shows: a pixel of one of the seven piece colours where pieces
// enter the well (columns 3 to 6, the top rows).
bool pieceShows(const Image& img) {
  constexpr Rgb pieceColors[] = {{254, 203, 0},  {0, 159, 218}, {105, 190, 40}, {237, 41, 57},
                                 {255, 146, 36}, {63, 72, 204}, {167, 87, 168}};
  for (int y = 0; y < 80 && y < img.height; ++y) {
    for (int x = 60; x < 140 && x < img.width; ++x) {
      const Rgb p = img.At(x, y);
      if (std::find(std::begin(pieceColors), std::end(pieceColors), p) != std::end(pieceColors))
        return true;
    }
  }
  return false;
}

TEST(InstalledGame, OpensOnTheTitleScreenPlaysOnEnterAndClosesCleanly) {
  XServer server(1024, 768);
  Game game(server, KOLVEX_INSTALLED_EXE);
  ASSERT_NE(game.FindWindow(60s), 0u) << "no window; standard error: " << game.ErrorOutput();

  const WindowFacts facts = game.Facts();
  EXPECT_EQ(facts.title, "Kolvex");
  EXPECT_EQ(facts.width, 200);
  EXPECT_EQ(facts.height, 400);

  const auto [shot, ok] =
      game.WaitFor([](const Image& img) { return titleProblems(img).empty(); }, 30s);
  if (!ok) shot.Save("installed-title.ppm");
  EXPECT_TRUE(ok) << "not the title screen (shot in installed-title.ppm):\n" << titleProblems(shot);

  // The game samples the keys once a frame: Enter is held for a while, and pressed again
  // should a slow frame have missed it.
  bool playing = false;
  Image play;
  for (int attempt = 0; attempt < 3 && !playing; ++attempt) {
    game.Press("Return", 500ms);
    std::tie(play, playing) = game.WaitFor(pieceShows, 10s);
  }
  if (!playing) play.Save("installed-play.ppm");
  EXPECT_TRUE(playing) << "Enter did not start play (shot in installed-play.ppm)";
  EXPECT_TRUE(areaIs(play, 24, 90, 30, 20, background)) << "the start prompt is still there";

  game.AskToClose();
  const std::optional<int> status = game.WaitForExit(30s);
  ASSERT_TRUE(status.has_value()) << "still running 30 s after the close";
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(game.ErrorOutput(), "");
}

}  // namespace
}  // namespace kolvex::window_testing
