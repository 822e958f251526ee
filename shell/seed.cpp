#include "shell/seed.h"

#include <chrono>
#include <random>

namespace kolvex {

std::uint64_t unpredictableSeed() {
  std::random_device device;
  const std::uint64_t entropy = (std::uint64_t{device()} << 32) ^ device();
  // Mixed with the time, in case the system's entropy source is a fixed sequence.
  const auto now = static_cast<std::uint64_t>(
      std::chrono::high_resolution_clock::now().time_since_epoch().count());
  return entropy ^ (now * 0x9e3779b97f4a7c15ULL);
}

}  // namespace kolvex
