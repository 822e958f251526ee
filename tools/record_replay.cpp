// Plays Kolvex with a simple placement bot and prints the key recording the replay test
// uses: record_replay SEED > tests/core/data/replay.txt
//
// The bot plays well for a while (so lines get cleared), then stacks carelessly to reach
// game over, watches the credits, restarts with R and does the same once more.
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <limits>

#include "fakes.h"
#include "replay.h"

using namespace kolvex;
using namespace kolvex::testing;

namespace {

struct Plan {
  int turns = 0;
  std::int64_t x = 3;
};

// Lower is better: height, holes and bumpiness after dropping, with cleared rows a bonus.
double score(Game g) {
  while (g.CanMove(g.currentX, g.currentY + 1)) ++g.currentY;
  FakePlayer placeSound;
  const std::int64_t before = g.score;
  g.PlacePiece(placeSound);
  g.ClearFullLines();
  const auto lines = (g.score - before - 5) / 100;
  double aggregate = 0, holes = 0, bumps = 0;
  std::int64_t last = -1;
  for (int x = 0; x < width; ++x) {
    std::int64_t top = height;
    for (int y = 0; y < height; ++y) {
      if (g.board[y][x] != 0) {
        if (top == height) top = y;
      } else if (top != height) {
        holes += 1;
      }
    }
    const std::int64_t columnHeight = height - top;
    aggregate += static_cast<double>(columnHeight);
    if (last >= 0) bumps += static_cast<double>(std::abs(columnHeight - last));
    last = columnHeight;
  }
  return 0.51 * aggregate + 0.36 * holes + 0.18 * bumps - 0.76 * static_cast<double>(lines);
}

Plan choose(const Game& g, bool careless) {
  if (careless) return {0, 3};
  Plan best;
  double bestScore = std::numeric_limits<double>::max();
  Game turned = g;
  for (int turns = 0; turns < 4; ++turns) {
    for (std::int64_t x = -3; x < width; ++x) {
      Game at = turned;
      at.currentX = x;
      if (!at.CanMove(x, at.currentY)) continue;
      // The piece has to be able to slide there from the spawn column.
      bool reachable = true;
      for (std::int64_t step = turned.currentX; step != x; step += x > step ? 1 : -1) {
        reachable = reachable && turned.CanMove(step + (x > step ? 1 : -1), turned.currentY);
      }
      if (!reachable) continue;
      const double s = score(at);
      if (s < bestScore) {
        bestScore = s;
        best = {turns, x};
      }
    }
    if (!turned.CanRotate()) break;
    turned.RotatePiece();
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t seed = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 2026;
  Recording recording{seed, {}};
  Rig rig(seed);
  std::deque<Keys> queue;
  int gameOvers = 0, linesCleared = 0, waited = 0;
  std::optional<Piece> planned;
  const Game* g = &rig.game;

  auto push = [&](Keys k, int n = 1) { queue.insert(queue.end(), n, k); };
  push({}, 40);
  push({.enter = true}, 3);

  for (std::int64_t tick = 0; tick < 20000 && gameOvers < 2; ++tick) {
    if (queue.empty()) {
      if (g->state == StatePlaying && g->currentPiece && g->currentY == 0 && !planned) {
        const Plan plan = choose(*g, linesCleared >= 8 || gameOvers > 0);
        planned = g->currentPiece;
        for (int i = 0; i < plan.turns; ++i) {
          push({.space = true});
          push({});
        }
        const std::int64_t dx = plan.x - g->currentX;
        for (std::int64_t i = 0; i < std::abs(dx); ++i) {
          push(dx < 0 ? Keys{.left = true} : Keys{.right = true});
          push({});
        }
      } else if (g->state == StateGameOver) {
        if (++waited > 60 * 27) {
          push({.r = true}, 20);
          waited = 0;
        }
      }
    }
    Keys keys = queue.empty() && g->state == StatePlaying ? Keys{.down = true} : Keys{};
    if (!queue.empty()) {
      keys = queue.front();
      queue.pop_front();
    }
    const std::int64_t scoreBefore = g->score;
    const std::int64_t stateBefore = g->state;
    rig.clock.now = replayInstant(tick);
    rig.Tick(keys);
    recording.ticks.push_back(keys);
    if (g->score > scoreBefore) {
      linesCleared += static_cast<int>((g->score - scoreBefore) / 100);
      planned.reset();
    }
    if (stateBefore == StatePlaying && g->state == StateGameOver) {
      ++gameOvers;
      planned.reset();
      queue.clear();
    }
  }
  // Watch the second game over's credits for a while before the recording ends.
  for (int i = 0; i < 60 * 10; ++i) {
    rig.clock.now = replayInstant(static_cast<std::int64_t>(recording.ticks.size()));
    rig.Tick();
    recording.ticks.push_back({});
  }
  std::fputs(formatRecording(recording).c_str(), stdout);
  std::fprintf(stderr, "ticks %zu, lines %d, game overs %d, score %lld, hash 0x%016llx\n",
               recording.ticks.size(), linesCleared, gameOvers, static_cast<long long>(g->score),
               static_cast<unsigned long long>(hashRecord(*g)));
  return 0;
}
