#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <span>
#include <vector>

#include "shell/player_stream.h"

namespace kolvex {

// Sums the playing players into interleaved stereo 16-bit output, clamped. Called on the
// audio thread by the device, or by tests that pull samples with no device.
class Mixer {
 public:
  void Add(StreamPlayer& player);
  // Fills `out` (two samples a frame) with the next frames of every playing player.
  void Mix(std::span<int16_t> out);

 private:
  static constexpr size_t blockFrames = 512;
  std::mutex mutex_;
  std::vector<StreamPlayer*> players_;
  std::array<int32_t, blockFrames * 2> sum_{};
};

}  // namespace kolvex
