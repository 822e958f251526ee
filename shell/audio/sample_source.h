#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

namespace kolvex {

// A decoded sound: interleaved stereo 16-bit frames at a fixed rate, read from the start
// on. Used by one thread at a time (the decoder thread, once a player has it).
class SampleSource {
 public:
  virtual ~SampleSource() = default;
  virtual int SampleRate() const = 0;
  // The number of frames the stream holds, when known before reading it; -1 otherwise.
  virtual std::int64_t Frames() const { return -1; }
  // Fills `out` (two samples a frame) and returns the number of frames written; fewer
  // than fit only at the end of the stream or on an error.
  virtual std::size_t Read(std::span<std::int16_t> out) = 0;
  // Back to the first frame. False on an error.
  virtual bool Restart() = 0;
  // Empty unless Read or Restart failed: then what went wrong.
  virtual std::string Error() const = 0;
};

}  // namespace kolvex
