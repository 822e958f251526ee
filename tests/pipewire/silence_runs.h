#pragma once

// Dropouts in a recording of music: runs of exact digital silence (every sample of a
// frame zero) between sound, as a sound server writes when a client's stream runs dry.
// Silence before the first sound and after the last is not a dropout.

#include <cstdint>
#include <span>

namespace kolvex::testing {

// The shortest silence taken for a dropout: well under one quantum of a sound server
// (PipeWire's least is 32 frames, its usual 256 to 1024), yet longer than any exact
// silence inside the game's music.
inline constexpr double dropoutMinMs = 2;

class SilenceRuns {
 public:
  // Runs shorter than `minFrames` are the music's own near-silent moments, not dropouts.
  explicit SilenceRuns(std::int64_t minFrames) : minFrames_(minFrames) {}

  // Interleaved stereo, in order; a recording may come in any number of pieces.
  void Feed(std::span<const std::int16_t> stereo);

  bool Heard() const { return heard_; }
  // Frames fed since the first one with sound, that one included.
  std::int64_t FramesSinceSound() const { return framesSinceSound_; }
  // Runs of at least minFrames closed by sound so far, and the longest of them.
  int Count() const { return count_; }
  std::int64_t LongestFrames() const { return longest_; }

 private:
  std::int64_t minFrames_;
  bool heard_ = false;
  std::int64_t framesSinceSound_ = 0;
  std::int64_t run_ = 0;  // silent frames since the last sound
  int count_ = 0;
  std::int64_t longest_ = 0;
};

}  // namespace kolvex::testing
