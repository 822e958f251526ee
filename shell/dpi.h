#pragma once

namespace kolvex {

// The scale factor of the monitor holding desktop point (x, y), as desktop toolkits use
// it: 1 means 96 dots per inch. Needs the video subsystem. Falls back to 1.
double desktopScale(int x, int y);

}  // namespace kolvex
