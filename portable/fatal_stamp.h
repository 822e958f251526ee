#pragma once

namespace kolvex {

// The fatal line's opening, as printf fills it from the local year, month, day, hour,
// minute and second; the message follows it. The page fills the same (web/fatal.js).
inline constexpr char fatalStamp[] = "%04d/%02d/%02d %02d:%02d:%02d ";

}  // namespace kolvex
