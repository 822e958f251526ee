#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "shell/result.h"

struct soxr;

namespace kolvex {

// Interleaved stereo float from one rate to another, as a stream, with libsoxr's
// high-quality recipe: a linear-phase filter whose delay libsoxr takes out itself, so
// the output lines up with the input from its first frame.
class Resampler {
 public:
  static Result<std::unique_ptr<Resampler>> Make(int fromRate, int toRate);
  ~Resampler();
  Resampler(const Resampler&) = delete;
  Resampler& operator=(const Resampler&) = delete;

  // The frames a whole stream of `frames` input frames comes out as.
  static std::int64_t Total(int fromRate, int toRate, std::int64_t frames);

  // Resamples `in`, two samples a frame; with `last`, the stream ends after it and the
  // filter's tail comes out too. The result holds until the next call; it may be empty
  // while the filter fills.
  std::span<const float> Convert(std::span<const float> in, bool last);
  // Ready for a new stream, as if just made.
  void Clear();

 private:
  Resampler() = default;

  soxr* handle_ = nullptr;
  double ratio_ = 0;
  std::vector<float> out_;
};

}  // namespace kolvex
