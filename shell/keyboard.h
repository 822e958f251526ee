#pragma once

#include <cstdint>

#include "flow/keys.h"

namespace kolvex {

// The game's keys in an SDL keyboard state array (indexed by scancode, so keys are known
// by where they sit, not by what they type). Keypad Enter is a key of its own and is not
// Enter.
Keys keysFromState(const std::uint8_t* state);

// One snapshot of the keyboard as of the last event pump.
Keys sampleKeyboard();

}  // namespace kolvex
