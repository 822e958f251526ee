#pragma once

#include <cstdint>

namespace kolvex {

// A seed for the piece dealer that differs from run to run. The core has no clock or
// entropy of its own, so each shell brings one.
std::uint64_t unpredictableSeed();

}  // namespace kolvex
