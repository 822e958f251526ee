/*
 * Checks how a gamepad's state becomes the Keys value that the game also gets from a keyboard. A
 * table of controller states goes through keysFromController, each row setting just the fields it
 * is about and leaving the others at rest. Two more tests begin further out: one with button bits
 * and stick axes given to controllerFromStandard, the other with several devices merged by either.
 */
#include "portable/controller.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "portable/key_bits.h"

namespace kolvex {
namespace {

struct MappingCase {
  std::string name;
  Controller controller;
  Keys keys;
};

class ControllerMapping : public testing::TestWithParam<MappingCase> {};

// Compares the whole Keys value, so a row fails on an extra key as well as on a missing one.
TEST_P(ControllerMapping, GivesTheKeyboardsKeys) {
  EXPECT_EQ(keysFromController(GetParam().controller), GetParam().keys);
}

// Ordered comparisons with NaN are false, so a plain threshold test leaves the key up, while a
// negated one such as !(x <= 0.5) would hold it.
constexpr float nan = std::numeric_limits<float>::quiet_NaN();

// The stick rows pin the threshold: 0.5 on an axis holds nothing, 0.6 holds a key. Up has no key,
// so DpadUp and a leftY of -1 both expect an empty Keys.
INSTANTIATE_TEST_SUITE_P(
    Rows, ControllerMapping,
    testing::Values(
        MappingCase{"AtRest", {}, {}}, MappingCase{"DpadLeft", {.dpadLeft = true}, {.left = true}},
        MappingCase{"DpadRight", {.dpadRight = true}, {.right = true}},
        MappingCase{"DpadDown", {.dpadDown = true}, {.down = true}},
        MappingCase{"DpadUp", {.dpadUp = true}, {}},
        MappingCase{"StickLeft", {.leftX = -0.6f}, {.left = true}},
        MappingCase{"StickRight", {.leftX = 0.6f}, {.right = true}},
        MappingCase{"StickDown", {.leftY = 0.6f}, {.down = true}},
        MappingCase{"StickUp", {.leftY = -1}, {}},
        MappingCase{"StickAtHalfIsDead", {.leftX = 0.5f, .leftY = 0.5f}, {}},
        MappingCase{"StickDriftIsDead", {.leftX = -0.2f, .leftY = 0.3f}, {}},
        MappingCase{"StickNotANumber", {.leftX = nan, .leftY = nan}, {}},
        MappingCase{
            "DiagonalDownLeft", {.leftX = -0.71f, .leftY = 0.71f}, {.left = true, .down = true}},
        MappingCase{
            "DiagonalDownRight", {.leftX = 0.71f, .leftY = 0.71f}, {.right = true, .down = true}},
        MappingCase{"A", {.a = true}, {.enter = true, .space = true}},
        MappingCase{"B", {.b = true}, {.space = true}},
        MappingCase{"X", {.x = true}, {.space = true}},
        MappingCase{"Y", {.y = true}, {.space = true}},
        MappingCase{"Start", {.start = true}, {.enter = true, .r = true}},
        MappingCase{"NothingElse",
                    {.leftShoulder = true,
                     .rightShoulder = true,
                     .leftTrigger = true,
                     .rightTrigger = true,
                     .back = true,
                     .leftStickPress = true,
                     .rightStickPress = true,
                     .guide = true},
                    {}}),
    [](const testing::TestParamInfo<MappingCase>& test) { return test.param.name; });

TEST(ControllerMapping, StandardButtonsAreInTheStandardOrder) {
  // The browser numbers a standard gamepad's buttons; spot-check the ones the game reads.
  const auto button = [](int i) { return controllerFromStandard(std::uint32_t{1} << i, 0, 0); };
  EXPECT_TRUE(button(0).a);
  EXPECT_TRUE(button(1).b);
  EXPECT_TRUE(button(2).x);
  EXPECT_TRUE(button(3).y);
  EXPECT_TRUE(button(9).start);
  EXPECT_TRUE(button(13).dpadDown);
  EXPECT_TRUE(button(14).dpadLeft);
  EXPECT_TRUE(button(15).dpadRight);
  // These two go on through keysFromController, because what counts is that they hold no key.
  EXPECT_EQ(keysFromController(button(8)), Keys{}) << "Back";
  EXPECT_EQ(keysFromController(button(16)), Keys{}) << "Guide";
  const Controller stick = controllerFromStandard(0, -0.75f, 0.25f);
  EXPECT_EQ(stick.leftX, -0.75f);
  EXPECT_EQ(stick.leftY, 0.25f);
}

// Left and right from different devices stay held together; merging does not cancel opposites.
TEST(ControllerMapping, KeyboardAndTwoControllersHeldAtOnce) {
  const Keys keyboard{.down = true};
  const Keys first = keysFromController({.dpadLeft = true});
  const Keys second = keysFromController({.leftX = 0.9f});
  EXPECT_EQ(either(either(keyboard, first), second),
            (Keys{.left = true, .right = true, .down = true}));
  // Releasing one device leaves what the others hold.
  EXPECT_EQ(either(either(keyboard, Keys{}), second), (Keys{.right = true, .down = true}));
}

}  // namespace
}  // namespace kolvex
