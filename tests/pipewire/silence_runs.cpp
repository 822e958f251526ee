/*
 * Walks the recording frame by frame, keeping an unfinished silence in run_ between calls.
 */
#include "silence_runs.h"

#include <algorithm>

namespace kolvex::testing {

void SilenceRuns::Feed(std::span<const std::int16_t> stereo) {
  for (std::size_t i = 0; i + 1 < stereo.size(); i += 2) {
    const bool silent = stereo[i] == 0 && stereo[i + 1] == 0;
    if (!heard_) {
      if (silent) continue;
      heard_ = true;
    }
    ++framesSinceSound_;
    if (silent) {
      ++run_;
      continue;
    }
    // Only a frame with sound gets here, so silence still open is uncounted.
    if (run_ >= minFrames_) {
      ++count_;
      longest_ = std::max(longest_, run_);
    }
    run_ = 0;
  }
}

}  // namespace kolvex::testing
