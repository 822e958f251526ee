// Per-tick and per-frame costs of the core: `Update` in play, `Draw` of the fullest
// playing frame, and a plain fill of the canvas as the yardstick for drawing.
#include <benchmark/benchmark.h>

#include "draw/canvas.h"
#include "fakes.h"

namespace {

using namespace kolvex;
using namespace kolvex::testing;

void bmUpdatePlayingTick(benchmark::State& state) {
  Rig rig(11);
  rig.StartPlaying();
  const Keys patterns[] = {
      {}, {.left = true}, {}, {.right = true}, {.space = true}, {.down = true}};
  std::size_t i = 0;
  for (auto _ : state) {
    rig.Tick(patterns[i++ % std::size(patterns)]);
    if (rig.game.state != StatePlaying) {
      rig.game.ResetGame();
    }
    benchmark::DoNotOptimize(rig.game);
  }
}
BENCHMARK(bmUpdatePlayingTick);

// As full as a board stays (full rows vanish): nine locked cells in every row, the gap
// wandering; the full preview and falling piece; a six-digit score.
Game fullestPlayingFrame() {
  Game g;
  g.state = StatePlaying;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) g.board[y][x] = x != (y * 3) % width;
  }
  g.currentPiece = makePieces()[6];
  g.currentPieceColor = pieceColors[6];
  g.currentX = 2;
  g.currentY = 8;
  g.nextPiece = makePieces()[1];
  g.nextPieceColor = pieceColors[1];
  g.score = 123456;
  return g;
}

void bmDrawPlayingFrame(benchmark::State& state) {
  const Game g = fullestPlayingFrame();
  Canvas canvas;
  for (auto _ : state) {
    g.Draw(canvas);
    benchmark::DoNotOptimize(canvas.Pixels());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(bmDrawPlayingFrame);

void bmFillCanvas(benchmark::State& state) {
  Canvas canvas;
  std::uint8_t shade = 0;
  for (auto _ : state) {
    canvas.Fill({shade, 50, 50, 255});
    ++shade;
    benchmark::DoNotOptimize(canvas.Pixels());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(bmFillCanvas);

}  // namespace
