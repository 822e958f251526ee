// Counts the dropouts in a recording read on standard input, raw 16-bit stereo as
// `parec --format=s16le --channels=2 --raw` writes it, from its first sound on:
//
//   count_dropouts RATE SECONDS WAIT_SECONDS
//
// reads until SECONDS of sound are in (the recording's own clock, so a slow machine only
// takes longer), then prints "dropouts N longest L ms" for runs of silence of dropoutMinMs
// or more. Exits 0 with no dropout, 1 with some, 2 when no sound came within WAIT_SECONDS
// of recording or the input ended first, 3 on bad arguments.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "silence_runs.h"

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: %s RATE SECONDS WAIT_SECONDS\n", argv[0]);
    return 3;
  }
  const double rate = std::atof(argv[1]), seconds = std::atof(argv[2]),
               waitSeconds = std::atof(argv[3]);
  if (rate <= 0 || seconds <= 0 || waitSeconds <= 0) return 3;
  const auto wanted = static_cast<std::int64_t>(seconds * rate);
  const auto waitFrames = static_cast<std::int64_t>(waitSeconds * rate);

  kolvex::testing::SilenceRuns runs(
      static_cast<std::int64_t>(kolvex::testing::dropoutMinMs * rate / 1000));
  // Small blocks: the count ends close to the wanted length.
  std::vector<std::int16_t> block(2 * 256);
  std::int64_t read = 0;
  while (runs.FramesSinceSound() < wanted) {
    const std::size_t frames = std::fread(block.data(), 4, block.size() / 2, stdin);
    if (frames == 0) break;
    read += static_cast<std::int64_t>(frames);
    runs.Feed({block.data(), 2 * frames});
    if (!runs.Heard() && read >= waitFrames) break;
  }
  if (runs.FramesSinceSound() < wanted) {
    std::fprintf(stderr, "count_dropouts: %s\n",
                 runs.Heard() ? "the recording ended early" : "no sound came");
    return 2;
  }
  std::printf("dropouts %d longest %.1f ms\n", runs.Count(),
              static_cast<double>(runs.LongestFrames()) * 1000 / rate);
  return runs.Count() == 0 ? 0 : 1;
}
