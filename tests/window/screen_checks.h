#pragma once

// What the window tests of every display check on the game's screenshots: its screens
// read by the screen reader, and the falling piece read off a playing screen.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "image.h"
#include "process.h"
#include "screen_reader.h"

namespace kolvex::testing {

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

// A playing screen on an empty board, at the scale: a whole falling piece, the preview,
// score 0 and nothing else.
inline Check freshPlayAt(double scale) {
  return [=](const Image& img) {
    const Reading r = readScreen(img);
    if (std::string seen = screenProblems(r, Screen::Playing, scale); !seen.empty()) return seen;
    Problems p;
    if (r.pieceCells.size() != 4) p.Add(r.pieceCells.size(), " cells of the falling piece, not 4");
    if (r.preview < 0) p.Add("no preview piece");
    if (lockedCells(r.record) != 0) p.Add(lockedCells(r.record), " locked cells on a new board");
    if (r.record.score != 0) p.Add("score ", r.record.score, ", not 0");
    return p.Text();
  };
}
inline const Check checkFreshPlay = freshPlayAt(1);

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

// Takes screenshots until one satisfies the condition or the time is up; returns the
// last one either way, and whether it passed. A shot of no pixels never passes.
inline std::pair<Image, bool> waitForShot(const std::function<Image()>& shoot,
                                          const std::function<bool(const Image&)>& condition,
                                          Duration limit = 30s) {
  const auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    Image shot = shoot();
    if (shot.width > 0 && condition(shot)) return {shot, true};
    if (std::chrono::steady_clock::now() > end) return {shot, false};
    std::this_thread::sleep_for(15ms);
  }
}

// Waits until the screen passes the check; otherwise fails the test, keeping the last
// screenshot in a file named for the test.
inline Image awaitScreen(const std::string& what, const Check& check,
                         const std::function<Image()>& shoot, Duration limit = 30s) {
  auto [shot, ok] = waitForShot(shoot, [&](const Image& img) { return check(img).empty(); }, limit);
  if (!ok) {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = cat(info->name(), "-", what, ".ppm");
    std::replace(name.begin(), name.end(), '/', '-');
    writePpm(name, shot);
    ADD_FAILURE() << "no " << what << " screen (last screenshot in " << name << "):\n"
                  << check(shot);
  }
  return shot;
}

}  // namespace kolvex::testing
