#pragma once

#include "rules/color.h"

namespace kolvex {

// The screen's own colours, beside white (rules/color.h) and the pieces' (rules/piece.h).
inline constexpr Color background{50, 50, 50, 255};
inline constexpr Color previewColor{255, 255, 255,
                                    225};  // premultiplied: opaque white over anything

}  // namespace kolvex
