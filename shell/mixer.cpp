/*
 * Sums the players in 32 bits, block by block, under the lock that Add also takes.
 */
#include "shell/mixer.h"

#include <algorithm>

namespace kolvex {

void Mixer::Add(StreamPlayer& player) {
  std::lock_guard lock(mutex_);
  players_.push_back(&player);
}

void Mixer::Mix(std::span<int16_t> out) {
  std::lock_guard lock(mutex_);
  while (!out.empty()) {
    // A request for 1500 samples takes two passes, 1024 and then 476.
    const size_t n = std::min(out.size(), sum_.size());
    const std::span<int32_t> sum = std::span(sum_).first(n);
    std::fill(sum.begin(), sum.end(), 0);
    for (StreamPlayer* player : players_) player->MixInto(sum);
    // Clamped only after summing, so 30000 + 10000 gives 32767 instead of wrapping.
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<int16_t>(std::clamp(sum[i], -32768, 32767));
    out = out.subspan(n);
  }
}

}  // namespace kolvex
