#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "seams/keys.h"

namespace kolvex {

// The game's keys by name, in a fixed order: key i of this table is bit 1 << i of the key
// word a shell may hand over instead of a Keys value (the page does, across the wasm
// boundary, and learns the names and bits from here).
struct KeyName {
  std::string_view name;
  bool Keys::* held;
};
inline constexpr std::array<KeyName, 6> keyNames{{
    {"enter", &Keys::enter},
    {"space", &Keys::space},
    {"left", &Keys::left},
    {"right", &Keys::right},
    {"down", &Keys::down},
    {"r", &Keys::r},
}};

Keys keysFromBits(std::uint32_t bits);
std::uint32_t bitsFromKeys(const Keys& keys);

// Held on either: what one snapshot holds when several devices are sampled into it.
Keys either(const Keys& a, const Keys& b);

}  // namespace kolvex
