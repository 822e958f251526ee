/*
 * Fits a logical screen into an output by comparing aspect ratios in whole numbers, then centres
 * it.
 */
#include "shell/canvas_placement.h"

#include <cstdint>

namespace kolvex {

CanvasPlacement placeCanvas(int w, int h, int outW, int outH) {
  CanvasPlacement p;
  if (w <= 0 || h <= 0 || outW <= 0 || outH <= 0) return p;
  // Compare outW / w with outH / h without rounding.
  if (std::int64_t{outW} * h <= std::int64_t{outH} * w) {
    p.w = outW;
    p.h = static_cast<int>(std::int64_t{outW} * h / w);
  } else {
    // For 320x240 in 1000x600, 240000 exceeds 192000, so the height fills: 800x600 at x 100,
    // factor 0.
    p.h = outH;
    p.w = static_cast<int>(std::int64_t{outH} * w / h);
  }
  p.x = (outW - p.w) / 2;
  p.y = (outH - p.h) / 2;
  if (p.w % w == 0 && p.h % h == 0 && p.w / w == p.h / h) p.factor = p.w / w;
  return p;
}

}  // namespace kolvex
