#pragma once

// Frames a program presents into its window, counted from outside with the X DAMAGE
// extension: every picture the game (or Wine for it) puts into the window damages it,
// and the X server stamps each report with its own clock, so a busy test process reading
// them late does not bunch them up.

#include <chrono>
#include <string>

#include "x_names.h"

namespace kolvex::testing {

struct FramePace {
  int frames = 0;      // damage reports, the pieces of one drawing request counted once
  double seconds = 0;  // from the first frame to the last, on the server's clock
  int gaps = 0;        // frames - 1
  int shortGaps = 0;   // gaps under 4 ms not after a late frame: a frame presented before
                       // its tick could be due
  int longestGapMs = 0;
  double FramesPerSecond() const { return seconds > 0 ? gaps / seconds : 0; }
  double ShortShare() const { return gaps > 0 ? double(shortGaps) / gaps : 0; }
};

// Watches `window` on the X server `displayName` for `span`. Throws std::runtime_error
// when the server has no DAMAGE extension.
FramePace measureFramePace(const std::string& displayName, Window window,
                           std::chrono::milliseconds span);

std::string describe(const FramePace& pace);

}  // namespace kolvex::testing
