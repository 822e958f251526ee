// Per-tick and per-frame costs of the core: `Update` in play, `Draw` of the fullest
// playing frame, and a plain fill of the canvas as the yardstick for drawing.
#include <benchmark/benchmark.h>

#include "draw/canvas.h"
#include "fakes.h"

namespace {

using namespace kolvex;
using namespace kolvex::testing;

void BM_UpdatePlayingTick(benchmark::State& state) {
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
BENCHMARK(BM_UpdatePlayingTick);

// As full as a board stays (full rows vanish): nine locked cells in every row, the gap
// wandering; the full preview and falling piece; a six-digit score.
Game FullestPlayingFrame() {
  Game g;
  g.state = StatePlaying;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) g.board[y][x] = x != (y * 3) % width;
  }
  g.currentPiece = MakePieces()[6];
  g.currentPieceColor = pieceColors[6];
  g.currentX = 2;
  g.currentY = 8;
  g.nextPiece = MakePieces()[1];
  g.nextPieceColor = pieceColors[1];
  g.score = 123456;
  return g;
}

void BM_DrawPlayingFrame(benchmark::State& state) {
  const Game g = FullestPlayingFrame();
  Canvas canvas;
  for (auto _ : state) {
    g.Draw(canvas);
    benchmark::DoNotOptimize(canvas.Pixels());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_DrawPlayingFrame);

void BM_FillCanvas(benchmark::State& state) {
  Canvas canvas;
  std::uint8_t shade = 0;
  for (auto _ : state) {
    canvas.Fill({shade, 50, 50, 255});
    ++shade;
    benchmark::DoNotOptimize(canvas.Pixels());
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FillCanvas);

}  // namespace
