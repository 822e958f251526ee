#include "rules/random.h"

#include <limits>

namespace kolvex {

// splitmix64: tiny, fast and well distributed; plenty for dealing pieces.
std::uint64_t Random::Next() {
  std::uint64_t z = (state_ += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return z ^ (z >> 31);
}

int Random::Below(int n) {
  const auto bound = static_cast<std::uint64_t>(n);
  constexpr std::uint64_t max = std::numeric_limits<std::uint64_t>::max();
  // Drawing only below a multiple of n keeps every result equally likely.
  const std::uint64_t limit = max - max % bound;
  std::uint64_t r = Next();
  while (r >= limit) r = Next();
  return static_cast<int>(r % bound);
}

}  // namespace kolvex
