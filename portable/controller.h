#pragma once

#include <array>
#include <cstdint>

#include "seams/keys.h"

namespace kolvex {

// One game controller as both shells see it: the standard layout that SDL's game
// controllers and the browser's "standard" gamepad mapping share. Sticks read -1 to 1,
// right and down positive.
struct Controller {
  bool a = false;  // the bottom face button
  bool b = false;
  bool x = false;
  bool y = false;
  bool leftShoulder = false;
  bool rightShoulder = false;
  bool leftTrigger = false;
  bool rightTrigger = false;
  bool back = false;
  bool start = false;
  bool leftStickPress = false;
  bool rightStickPress = false;
  bool dpadUp = false;
  bool dpadDown = false;
  bool dpadLeft = false;
  bool dpadRight = false;
  bool guide = false;
  float leftX = 0;
  float leftY = 0;
};

// A stick counts as pushed past half way, so one at rest, or drifting, never moves the
// piece, while a diagonal push still gives both directions.
inline constexpr float stickThreshold = 0.5f;

// The same keys the keyboard gives: the game has one turn, so every face button turns,
// and A and Start also start, as Enter does.
Keys keysFromController(const Controller& controller);

// The browser's standard mapping, button i of a gamepad being field standardButtons[i].
inline constexpr std::array<bool Controller::*, 17> standardButtons{
    &Controller::a,
    &Controller::b,
    &Controller::x,
    &Controller::y,
    &Controller::leftShoulder,
    &Controller::rightShoulder,
    &Controller::leftTrigger,
    &Controller::rightTrigger,
    &Controller::back,
    &Controller::start,
    &Controller::leftStickPress,
    &Controller::rightStickPress,
    &Controller::dpadUp,
    &Controller::dpadDown,
    &Controller::dpadLeft,
    &Controller::dpadRight,
    &Controller::guide,
};

// A standard gamepad from its pressed buttons (bit i for button i) and its left stick.
Controller controllerFromStandard(std::uint32_t pressed, float leftX, float leftY);

}  // namespace kolvex
