#pragma once

namespace kolvex {

// Where a logical screen of w x h goes in an output of outW x outH: scaled by the smaller
// of the two ratios and centred. factor is that scale when it is a whole number, else 0.
struct CanvasPlacement {
  int x = 0, y = 0, w = 0, h = 0;
  int factor = 0;
};
CanvasPlacement placeCanvas(int w, int h, int outW, int outH);

}  // namespace kolvex
