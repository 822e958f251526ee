#pragma once

#include "seams/keys.h"

namespace kolvex {

// One snapshot of the keyboard as of the last event pump. Keys are known by where they
// sit (SDL's scancodes), not by what they type; keypad Enter is a key of its own and is
// not Enter.
Keys sampleKeyboard();

}  // namespace kolvex
