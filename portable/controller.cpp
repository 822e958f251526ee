/*
 * Turns a pad's state into the game's keys, and builds that state from a browser's button word.
 */
#include "portable/controller.h"

namespace kolvex {

Keys keysFromController(const Controller& c) {
  const bool turn = c.a || c.b || c.x || c.y;
  // One button may hold two keys: A gives enter and space, Start gives enter and r.
  return {
      .enter = c.a || c.start,
      .space = turn,
      .left = c.dpadLeft || c.leftX < -stickThreshold,
      .right = c.dpadRight || c.leftX > stickThreshold,
      .down = c.dpadDown || c.leftY > stickThreshold,
      .r = c.start,
  };
}

Controller controllerFromStandard(std::uint32_t pressed, float leftX, float leftY) {
  Controller controller;
  for (std::size_t i = 0; i < standardButtons.size(); ++i) {
    // Bit 14, for example, sets dpadLeft; bits past the table are ignored.
    controller.*standardButtons[i] = (pressed >> i & 1) != 0;
  }
  controller.leftX = leftX;
  controller.leftY = leftY;
  return controller;
}

}  // namespace kolvex
