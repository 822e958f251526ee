#pragma once

// Threads: Mix runs on the device thread (SDL's audio callback) alone; the list of
// players is fixed before the device starts, so it is only ever read there.

#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "shell/audio/stream_player.h"

namespace kolvex {

// Sums the playing players into interleaved stereo 16-bit output, clamped. Called on the
// device thread, or by tests and benchmarks that pull samples with no device. Takes no
// lock, allocates nothing and makes no system call.
class Mixer {
 public:
  explicit Mixer(std::vector<StreamPlayer*> players) : players_(std::move(players)) {}

  // Fills `out` (two samples a frame) with the next frames of every playing player.
  void Mix(std::span<std::int16_t> out);

 private:
  static constexpr std::size_t blockFrames = 512;
  const std::vector<StreamPlayer*> players_;
  std::array<std::int32_t, blockFrames * 2> sum_{};
};

}  // namespace kolvex
