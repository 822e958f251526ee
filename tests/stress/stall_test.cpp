// The game stopped for a second (SIGSTOP, then SIGCONT) must not catch the second up: it
// runs one tick and carries on from the present at its usual pace.
//
// The ticks are counted from outside through gravity: on an empty board at score 0 the
// falling piece drops one row every 33 ticks (0.55 s), with no key held. Before the stall
// the test times a few drops, which gives the phase of that cadence against the test's
// own clock. A game that skips the stall lags behind that phase by the time it was
// stopped; one that catches up runs 60 ticks at once, about 1.8 rows. So after the stall
// the row is read in the middle between two expected drops, where a timing error of a
// quarter of a second in either direction (a loaded machine, a late frame) still gives
// the expected row, while a burst gives two rows more.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "screen_reader.h"

namespace kolvex::testing {
namespace {

using Clock = std::chrono::steady_clock;
using Seconds = std::chrono::duration<double>;

constexpr double rowPeriod = 33.0 / 60.0;  // seconds per row at score 0
constexpr Duration stall = 1s;

struct Sighting {
  double at = 0;  // seconds on the test's clock
  int row = -1;
};

// The top row of the falling piece on a playing screen; -1 unless all four of its cells
// show.
int fallingPieceRow(const Image& img) {
  const Reading r = readScreen(img);
  if (r.screen != Screen::Playing || r.pieceCells.size() != 4) return -1;
  int top = r.pieceCells.front().row;
  for (const Cell& c : r.pieceCells) top = std::min(top, c.row);
  return top;
}

class StallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool"}) {
      if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
  }

  double Now() const { return Seconds(Clock::now() - start_).count(); }

  // The falling piece's row, timed at the middle of the screenshot.
  Sighting Read(const RunningGame& game) const {
    const double before = Now();
    const Image shot = game.Screenshot();
    return {(before + Now()) / 2, fallingPieceRow(shot)};
  }

  // Watches for the next drop of the piece by one row; its instant is taken halfway
  // between the last reading before and the first after. Nullopt after the limit.
  std::optional<Sighting> NextDrop(const RunningGame& game, double limit) {
    Sighting last = Read(game);
    while (last.row < 0 && Now() < limit) last = Read(game);
    while (Now() < limit) {
      std::this_thread::sleep_for(3ms);
      const Sighting now = Read(game);
      if (now.row < 0 || now.row == last.row) {
        if (now.row >= 0) last = now;
        continue;
      }
      log_ << "drop to row " << now.row << " at " << (last.at + now.at) / 2 << " s\n";
      if (now.row != last.row + 1) return std::nullopt;
      return Sighting{(last.at + now.at) / 2, now.row};
    }
    return std::nullopt;
  }

  void SleepUntil(double at) const {
    const double left = at - Now();
    if (left > 0) std::this_thread::sleep_for(Seconds(left));
  }

  const Clock::time_point start_ = Clock::now();
  std::ostringstream log_;
};

// Whether /proc shows the process stopped (state T).
bool isStopped(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  std::getline(in, line);
  const auto paren = line.rfind(')');
  return paren != std::string::npos && line.size() > paren + 2 && line[paren + 2] == 'T';
}

TEST_F(StallTest, AStoppedSecondRunsOneTickNotABurstAndTheCadenceGoesOn) {
  const XServer server(640, 480);
  RunningGame game(server, KOLVEX_EXECUTABLE);
  const Window window = game.FindWindow();
  ASSERT_NE(window, 0u) << "no window; standard error: " << game.ErrorOutput();
  const pid_t pid = game.WindowProcess();
  ASSERT_GT(pid, 0) << "the window names no process";
  ASSERT_TRUE(game.WaitFor([](const Image& img) { return readScreen(img).screen == Screen::Title; })
                  .second);
  game.Press("Return");
  ASSERT_TRUE(
      game.WaitFor([](const Image& img) { return readScreen(img).screen == Screen::Playing; })
          .second);

  // The cadence before the stall: four drops, then the phase that fits them best.
  std::vector<Sighting> drops;
  for (int i = 0; i < 4; ++i) {
    const std::optional<Sighting> drop = NextDrop(game, Now() + 2 * rowPeriod);
    ASSERT_TRUE(drop.has_value()) << "the piece did not drop one row at a time:\n" << log_.str();
    drops.push_back(*drop);
  }
  double phase = 0;  // when the piece would have dropped to row 0
  for (const Sighting& d : drops) phase += d.at - d.row * rowPeriod;
  phase /= static_cast<double>(drops.size());
  for (const Sighting& d : drops) {
    ASSERT_LT(std::abs(d.at - (phase + d.row * rowPeriod)), 0.15)
        << "before the stall the piece keeps no cadence of 33 ticks a row:\n"
        << log_.str();
  }

  // Stop it halfway between two drops, for a second.
  const int rowAtStop = drops.back().row;
  SleepUntil(phase + (rowAtStop + 0.5) * rowPeriod);
  ASSERT_EQ(kill(pid, SIGSTOP), 0);
  const double stopped = Now();
  while (!isStopped(pid) && Now() < stopped + 1) std::this_thread::sleep_for(1ms);
  ASSERT_TRUE(isStopped(pid));
  std::this_thread::sleep_for(stall);
  ASSERT_EQ(kill(pid, SIGCONT), 0);
  const double resumed = Now();
  log_ << "stopped from " << stopped << " s to " << resumed << " s\n";

  // From here the game's clock lags the test's by the stopped time. Four readings,
  // each halfway between two drops expected at that lag, the first once any burst
  // would be over (four ticks a frame at most: 60 ticks take a quarter of a second).
  const double lag = resumed - stopped;
  int row = rowAtStop;
  for (int readings = 0; readings < 4; ++row) {
    const double middle = phase + lag + (row + 0.5) * rowPeriod;
    if (middle < resumed + 0.3) continue;
    SleepUntil(middle);
    const Sighting r = Read(game);
    log_ << "row " << r.row << " at " << r.at << " s, " << row << " expected\n";
    EXPECT_LE(r.row, row + 1) << "ticks were caught up after the stall (at " << r.at << " s)";
    EXPECT_GE(r.row, row - 1) << "the piece fell behind its cadence after the stall (at " << r.at
                              << " s)";
    ++readings;
  }
  std::cout << log_.str();  // the figures, for a failure and for the record

  game.AskToClose();
  EXPECT_EQ(game.WaitForExit(30s), 0);
  EXPECT_EQ(game.ErrorOutput(), "");
}

}  // namespace
}  // namespace kolvex::testing
