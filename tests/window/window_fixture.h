#pragma once

// What the X window tests share: the game started in an X server of its own, waiting for
// its screens.

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "harness.h"
#include "screen_checks.h"
#include "screen_reader.h"

namespace kolvex::testing {

constexpr int screenW = 1280, screenH = 1024;  // the X server's, not the game's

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
  Image Await(const std::string& what, const Check& check, Duration limit = 30s) {
    return awaitScreen(what, check, [&] { return game_->Screenshot(); }, limit);
  }

  Image AwaitChange(const Cells& before, Duration limit = 10s) {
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
    const std::optional<int> status = game_->WaitForExit();
    ASSERT_TRUE(status.has_value()) << "still running 30 s after the close";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(game_->ErrorOutput(), "");
  }

  std::optional<XServer> server_;
  std::optional<RunningGame> game_;
};

}  // namespace kolvex::testing
