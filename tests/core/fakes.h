#pragma once

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "rules/game.h"
#include "rules/random.h"
#include "seams/clock.h"
#include "seams/keys.h"
#include "seams/player.h"
#include "seams/services.h"

namespace kolvex {
inline void PrintTo(const Color& c, std::ostream* os) {
  *os << "(" << +c.r << ", " << +c.g << ", " << +c.b << ", " << +c.a << ")";
}
}  // namespace kolvex

namespace kolvex::testing {

// A clock the test moves by hand; it starts well away from the zero instant.
class FakeClock final : public Clock {
 public:
  Instant Now() override { return now; }
  void AdvanceSeconds(double s) { now += static_cast<Instant>(s * nanosecondsPerSecond); }
  Instant now = 1'000 * nanosecondsPerSecond;
};

// A player that keeps a log of the calls and models playing / position like the real one.
class FakePlayer final : public Player {
 public:
  bool IsPlaying() const override { return playing; }
  void Rewind() override {
    log += 'W';
    position = 0;
  }
  void Play() override {
    log += 'P';
    playing = true;
  }
  void Pause() override {
    log += 'S';
    playing = false;
  }
  // The stream ran out: the player stops by itself at its end.
  void Finish() {
    playing = false;
    position = -1;
  }

  std::string log;  // W = rewind, P = play, S = pause (stop)
  bool playing = false;
  int position = 0;
};

// A game with fakes for everything outside the record.
struct Rig {
  explicit Rig(std::uint64_t seed = 7) : random(seed) { game.state = StateStart; }

  void Tick(const Keys& keys = {}) { game.Update(keys, services); }
  void Ticks(int n, const Keys& keys = {}) {
    for (int i = 0; i < n; ++i) Tick(keys);
  }
  // From the title screen into play, with the first piece spawned.
  void StartPlaying() {
    Tick({.enter = true});
    Tick();
  }

  // The fake for `role`: rig.Sound(startSound).log.
  FakePlayer& Sound(SoundRole role) { return players[role]; }

  Game game;
  FakeClock clock;
  Random random;
  std::array<FakePlayer, soundCount> players;
  Services services{clock, random, playersOf(players)};
};

// Board rows written as text, top row first: '#' occupied, anything else empty. Rows not
// given stay empty; the last given row is the bottom of the board.
inline Board boardFrom(const std::vector<std::string>& rows) {
  Board board{};
  const auto first = static_cast<std::size_t>(height) - rows.size();
  for (std::size_t i = 0; i < rows.size(); ++i) {
    for (std::size_t x = 0; x < rows[i].size() && x < static_cast<std::size_t>(width); ++x) {
      board[first + i][x] = rows[i][x] == '#' ? 1 : 0;
    }
  }
  return board;
}

inline Piece pieceFrom(const std::vector<std::string>& rows) {
  Piece piece{};
  for (std::size_t y = 0; y < rows.size(); ++y) {
    for (std::size_t x = 0; x < rows[y].size(); ++x) piece[y][x] = rows[y][x] == '#' ? 1 : 0;
  }
  return piece;
}

// The occupied board cells of the falling piece, as (column, row) pairs.
inline std::vector<std::pair<std::int64_t, std::int64_t>> pieceCells(const Game& g) {
  std::vector<std::pair<std::int64_t, std::int64_t>> cells;
  for (int y = 0; y < pieceSize; ++y) {
    for (int x = 0; x < pieceSize; ++x) {
      if ((*g.currentPiece)[y][x] != 0) cells.emplace_back(g.currentX + x, g.currentY + y);
    }
  }
  return cells;
}

}  // namespace kolvex::testing
