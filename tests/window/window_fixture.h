#pragma once

// What the window tests share: the game started in an X server of its own, waiting for
// its screens, and reading the falling piece off a screenshot.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "screen_reader.h"

namespace kolvex::testing {

constexpr int screenW = 1280, screenH = 1024;  // the X server's, not the game's

// Collects the first few problems of a screen check.
class Problems {
 public:
  template <typename... Parts>
  void Add(const Parts&... parts) {
    if (++count_ > 8) return;
    ((text_ << parts), ...);
    text_ << "\n";
  }
  std::string Text() const { return count_ > 8 ? text_.str() + "...\n" : text_.str(); }

 private:
  int count_ = 0;
  std::ostringstream text_;
};

// What a screenshot must show: empty when it does, else what it shows instead.
using Check = std::function<std::string(const Image&)>;

// The screen, pixel for pixel what the core draws, at the scale.
inline Check screenAt(Screen wanted, double scale = 1) {
  return [=](const Image& img) { return screenProblems(img, wanted, scale); };
}
inline const Check checkTitle = screenAt(Screen::Title);
inline const Check checkGameOver = screenAt(Screen::GameOver);

// A playing screen on an empty board: a whole falling piece, the preview, score 0 and
// nothing else.
inline std::string checkFreshPlay(const Image& img) {
  const Reading r = readScreen(img);
  if (std::string seen = screenProblems(r, Screen::Playing); !seen.empty()) return seen;
  Problems p;
  if (r.pieceCells.size() != 4) p.Add(r.pieceCells.size(), " cells of the falling piece, not 4");
  if (r.preview < 0) p.Add("no preview piece");
  if (lockedCells(r.record) != 0) p.Add(lockedCells(r.record), " locked cells on a new board");
  if (r.record.score != 0) p.Add("score ", r.record.score, ", not 0");
  return p.Text();
}

// The falling piece's board cells on a playing screen, in order, else none.
using Cells = std::vector<Cell>;
inline Cells fallingCells(const Image& img) {
  Reading r = readScreen(img);
  if (r.screen != Screen::Playing) return {};
  std::sort(r.pieceCells.begin(), r.pieceCells.end());
  return r.pieceCells;
}

// Whether the falling piece looks different turned: any piece but the square.
inline bool turnablePieceShows(const Image& img) {
  const Reading r = readScreen(img);
  return r.screen == Screen::Playing && r.pieceCells.size() == 4 && turnsVisibly(r.piece);
}

inline int leftColumn(const Cells& cells) {
  int minC = 99;
  for (auto [c, r] : cells) minC = std::min(minC, c);
  return minC;
}
inline int topRow(const Cells& cells) {
  int minR = -1;
  for (auto [c, r] : cells) minR = minR < 0 ? r : std::min(minR, r);
  return minR;
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "xrdb"}) {
      if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
  }

  // The game in a fresh X server; with dpi, Xft.dpi is set before it starts.
  void Start(const std::string& dpi = {}, const std::vector<std::string>& environment = {},
             int width = screenW, int height = screenH) {
    server_.emplace(width, height);
    if (!dpi.empty()) {
      ASSERT_EQ(server_->Run({"xrdb", "-nocpp", "-merge"}, cat("Xft.dpi: ", dpi, "\n")), 0);
    }
    game_.emplace(*server_, KOLVEX_EXECUTABLE, environment);
    ASSERT_NE(game_->FindWindow(), 0u) << "no window; standard error: " << game_->ErrorOutput();
  }

  // Waits until the screen passes the check; otherwise fails, keeping the last screenshot.
  Image Await(const std::string& what, const Check& check, Duration limit = 5s) {
    auto [shot, ok] = game_->WaitFor([&](const Image& img) { return check(img).empty(); }, limit);
    if (!ok) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      const std::string path = cat(info->name(), "-", what, ".ppm");
      writePpm(path, shot);
      ADD_FAILURE() << "no " << what << " screen (last screenshot in " << path << "):\n"
                    << check(shot);
    }
    return shot;
  }

  Image AwaitChange(const Cells& before, Duration limit = 2s) {
    return game_
        ->WaitFor(
            [&](const Image& img) {
              const Cells c = fallingCells(img);
              return c.size() == 4 && c != before;
            },
            limit)
        .first;
  }

  // Holds Down until a piece that looks different turned falls, near the top.
  Cells AwaitTurnablePiece(const Image& play) {
    if (turnablePieceShows(play)) return fallingCells(play);
    game_->KeyDown("Down");
    const auto [shot, ok] = game_->WaitFor(
        [](const Image& img) { return turnablePieceShows(img) && topRow(fallingCells(img)) <= 2; },
        20s);
    game_->KeyUp("Down");
    EXPECT_TRUE(ok) << "only square pieces came";
    return fallingCells(game_->WaitFor(turnablePieceShows).first);
  }

  Image PlayToGameOver() {
    game_->KeyDown("Down");
    const Image shot = Await("game-over", checkGameOver, 60s);
    game_->KeyUp("Down");
    return shot;
  }

  void CloseAndExpectCleanExit() {
    game_->AskToClose();
    const std::optional<int> status = game_->WaitForExit(5s);
    ASSERT_TRUE(status.has_value()) << "still running 5 s after the close";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(game_->ErrorOutput(), "");
  }

  std::optional<XServer> server_;
  std::optional<RunningGame> game_;
};

}  // namespace kolvex::testing
