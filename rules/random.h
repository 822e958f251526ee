#pragma once

#include <cstdint>

namespace kolvex {

// The game's pseudo-random source. Its algorithm is fixed here (not left to the standard
// library's distributions) so a seed deals the same pieces on every compiler and platform,
// which is what makes recorded games replay exactly.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}

  // Uniform in [0, n), n > 0, without modulo bias.
  int Below(int n);

 private:
  std::uint64_t Next();
  std::uint64_t state_;
};

}  // namespace kolvex
