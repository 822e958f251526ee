#include "shell/audio/resampler.h"

#include <soxr.h>

#include <algorithm>
#include <string>

namespace kolvex {

Result<std::unique_ptr<Resampler>> Resampler::Make(int fromRate, int toRate) {
  std::unique_ptr<Resampler> r(new Resampler());
  // libsoxr's defaults are what the game wants: interleaved float in and out, the
  // high-quality recipe, and one thread, the decoder's, never a pool of its own.
  soxr_error_t error = nullptr;
  r->handle_ = soxr_create(fromRate, toRate, 2, &error, nullptr, nullptr, nullptr);
  if (r->handle_ == nullptr) return Failure{std::string("resampler: ") + soxr_strerror(error)};
  r->ratio_ = double(toRate) / fromRate;
  return r;
}

Resampler::~Resampler() {
  if (handle_ != nullptr) soxr_delete(handle_);
}

// libsoxr's own count for a flushed stream: the exact length, rounded to the nearest
// frame, halves up.
std::int64_t Resampler::Total(int fromRate, int toRate, std::int64_t frames) {
  return (frames * toRate * 2 + fromRate) / (std::int64_t{fromRate} * 2);
}

std::span<const float> Resampler::Convert(std::span<const float> in, bool last) {
  // Room for what the input makes, and for what the filter held back before it.
  const std::size_t room = static_cast<std::size_t>(double(in.size() / 2) * ratio_) + 4096;
  std::size_t have = 0;
  // libsoxr takes all the input it is given as a rule; the loop is for when it does not,
  // and, with a null input that ends the stream, for a tail longer than the room.
  for (bool ending = false;;) {
    if (out_.size() < (have + room) * 2) out_.resize((have + room) * 2);
    std::size_t used = 0, made = 0;
    const soxr_error_t error = soxr_process(handle_, ending ? nullptr : in.data(), in.size() / 2,
                                            &used, out_.data() + have * 2, room, &made);
    have += made;
    in = in.subspan(std::min(in.size(), used * 2));
    // An error, or input left that a call did not move, would only repeat itself.
    if (error != nullptr || (!in.empty() && used == 0 && made == 0)) break;
    if (!in.empty()) continue;
    if (!last || (ending && made == 0)) break;
    ending = true;
  }
  return {out_.data(), have * 2};
}

void Resampler::Clear() {
  soxr_clear(handle_);
}

}  // namespace kolvex
