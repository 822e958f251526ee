/*
 * Converts keys to a bit word and back through one shared table, so merging two snapshots is a
 * bitwise or.
 */
#include "portable/key_bits.h"

namespace kolvex {

Keys keysFromBits(std::uint32_t bits) {
  Keys keys;
  // Word 5 holds enter and left; bits above 5 are ignored.
  for (std::size_t i = 0; i < keyNames.size(); ++i) keys.*keyNames[i].held = (bits >> i & 1) != 0;
  return keys;
}

std::uint32_t bitsFromKeys(const Keys& keys) {
  std::uint32_t bits = 0;
  for (std::size_t i = 0; i < keyNames.size(); ++i) {
    if (keys.*keyNames[i].held) bits |= std::uint32_t{1} << i;
  }
  return bits;
}

Keys either(const Keys& a, const Keys& b) {
  return keysFromBits(bitsFromKeys(a) | bitsFromKeys(b));
}

}  // namespace kolvex
