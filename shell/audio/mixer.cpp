/*
 * Fills the output in passes of at most 512 frames, the size of the fixed 32-bit sum buffer.
 */
#include "shell/audio/mixer.h"

#include <algorithm>

namespace kolvex {

void Mixer::Mix(std::span<std::int16_t> out) {
  while (!out.empty()) {
    const std::size_t n = std::min(out.size(), sum_.size());
    const std::span<std::int32_t> sum = std::span(sum_).first(n);
    std::fill(sum.begin(), sum.end(), 0);
    for (StreamPlayer* player : players_) player->MixInto(sum);
    for (std::size_t i = 0; i < n; ++i) {
      // Two samples of 30000 sum to 60000 and come out as 32767.
      out[i] = static_cast<std::int16_t>(std::clamp(sum[i], -32768, 32767));
    }
    out = out.subspan(n);
  }
}

}  // namespace kolvex
