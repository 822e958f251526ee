/*
 * Checks the conversions between Keys and a bit mask, and the merging of two devices' keys. A
 * key's bit is its index in keyNames, so the entry at index 3 must give 8 and come back from it.
 */
#include "portable/key_bits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string_view>

namespace kolvex {
namespace {

TEST(KeyBits, EachKeyHasItsOwnBitBothWays) {
  std::set<std::string_view> names;
  for (std::size_t i = 0; i < keyNames.size(); ++i) {
    Keys one;
    one.*keyNames[i].held = true;
    const std::uint32_t bit = std::uint32_t{1} << i;
    EXPECT_EQ(bitsFromKeys(one), bit) << keyNames[i].name;
    EXPECT_EQ(keysFromBits(bit), one) << keyNames[i].name;
    names.insert(keyNames[i].name);
  }
  EXPECT_EQ(names.size(), keyNames.size()) << "two keys share a name";
  // Every field of Keys is in the table: all bits set give all keys held.
  EXPECT_EQ(keysFromBits(0xffffffff), (Keys{true, true, true, true, true, true}));
  EXPECT_EQ(keysFromBits(0), Keys{});
}

TEST(KeyBits, EitherHoldsWhatAnyDeviceHolds) {
  // Both sides hold down, which must stay held; an exclusive or would drop it.
  EXPECT_EQ(either({.left = true, .down = true}, {.down = true, .r = true}),
            (Keys{.left = true, .down = true, .r = true}));
  EXPECT_EQ(either({}, {}), Keys{});
}

}  // namespace
}  // namespace kolvex
