// Random key snapshots through the real Update, checking the record after every tick.
//   soak TICKS_PER_SEED   (five fixed seeds)
// Prints "N passed, N failed" per seed and exits non-zero on the first broken invariant.
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fakes.h"
#include "flow/messages.h"

namespace {

// AddressSanitizer holds freed memory in quarantine, so resident size says nothing there;
// its leak checker covers the same ground.
#ifdef __SANITIZE_ADDRESS__
constexpr long allowedGrowthKiB = -1;
#else
constexpr long allowedGrowthKiB = 1024;
#endif

using namespace kolvex;
using namespace kolvex::testing;

long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return 0;
}

int occupiedCells(const Board& board) {
  int n = 0;
  for (const auto& row : board) {
    for (const auto cell : row) n += cell != 0;
  }
  return n;
}

// The first broken invariant after a tick from `before` to `after`, or nullptr.
const char* firstBrokenInvariant(const Game& before, const Game& after, int locks) {
  for (const auto& row : after.board) {
    for (const auto cell : row) {
      if (cell != 0 && cell != 1) return "a board cell holds neither 0 nor 1";
    }
  }
  if (after.state != StateStart && after.state != StatePlaying && after.state != StateGameOver) {
    return "unknown state";
  }
  if (after.score < 0) return "negative score";
  const bool restarted = before.state == StateGameOver && after.state == StatePlaying;
  if (restarted) {
    if (after.score != 0 || occupiedCells(after.board) != 0) return "restart kept the old game";
  } else if (locks == 0) {
    if (after.score != before.score) return "score changed without a lock";
  } else {
    if (locks != 1) return "more than one lock in a tick";
    const int removed = occupiedCells(before.board) + 4 - occupiedCells(after.board);
    if (removed < 0 || removed % width != 0) return "lock changed the wrong number of cells";
    if (after.score - before.score != 5 + 100 * (removed / width)) return "wrong points";
  }
  if (after.state == StatePlaying && after.currentPiece) {
    for (int y = 0; y < pieceSize; ++y) {
      for (int x = 0; x < pieceSize; ++x) {
        if ((*after.currentPiece)[y][x] == 0) continue;
        const std::int64_t c = after.currentX + x, r = after.currentY + y;
        if (c < 0 || c >= width || r < 0 || r >= height) return "falling piece off the board";
        if (after.board[r][c] != 0) return "falling piece over a locked cell";
      }
    }
  }
  if (!after.messages.empty() &&
      (after.messages.size() != gameOverMessages.size() || after.currentMessageIndex < 0 ||
       after.currentMessageIndex >= static_cast<std::int64_t>(after.messages.size()))) {
    return "credit index out of range";
  }
  return nullptr;
}

// Keys that press and release often enough to reach every screen many times.
Keys randomKeys(Random& r) {
  auto chance = [&](int perMille) { return r.Below(1000) < perMille; };
  // R is rare so the credits get to cycle for a while on most game-over screens.
  return {chance(50), chance(250), chance(250), chance(250), chance(400), chance(1)};
}

}  // namespace

int main(int argc, char** argv) {
  const long ticks = argc > 1 ? std::strtol(argv[1], nullptr, 10) : 100000;
  int failed = 0;
  int passed = 0;
  long peakGrowth = 0;
  for (const std::uint64_t seed : {1u, 2u, 3u, 2026u, 777u}) {
    Rig rig(seed);
    Random keys(seed ^ 0x5eedULL);
    long gameOvers = 0, locks = 0, lines = 0, creditSteps = 0;
    long baseline = 0;
    const char* broken = nullptr;
    long tick = 0;
    for (; tick < ticks && !broken; ++tick) {
      if (tick == ticks / 10) baseline = residentKiB();  // after the first games have settled
      const Game before = rig.game;
      const std::size_t lockLog = rig.Sound(placeSound).log.size();
      rig.clock.now += nanosecondsPerSecond / 60;
      rig.Tick(randomKeys(keys));
      const int lockedNow = static_cast<int>(rig.Sound(placeSound).log.size() - lockLog) / 2;
      rig.Sound(placeSound).log.clear();
      locks += lockedNow;
      if (lockedNow > 0) lines += (rig.game.score - before.score - 5) / 100;
      creditSteps += rig.game.currentMessageIndex != before.currentMessageIndex;
      gameOvers += before.state == StatePlaying && rig.game.state == StateGameOver;
      broken = firstBrokenInvariant(before, rig.game, lockedNow);
    }
    const long growth = broken ? 0 : residentKiB() - baseline;
    peakGrowth = std::max(peakGrowth, growth);
    if (broken) {
      std::printf("seed %" PRIu64 ": tick %ld: %s\n", seed, tick, broken);
    } else if (allowedGrowthKiB >= 0 && growth > allowedGrowthKiB) {
      std::printf("seed %" PRIu64 ": resident memory grew by %ld KiB\n", seed, growth);
      broken = "memory";
    } else {
      std::printf("seed %" PRIu64
                  ": %ld ticks, %ld locks, %ld rows, %ld game overs, %ld credit steps, rss %ld "
                  "KiB\n",
                  seed, ticks, locks, lines, gameOvers, creditSteps, residentKiB());
    }
    (broken ? failed : passed)++;
  }
  std::printf("soak: peak memory growth %ld KiB\n", peakGrowth);
  std::printf("%d passed, %d failed\n", passed, failed);
  return failed == 0 ? 0 : 1;
}
