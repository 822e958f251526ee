/*
 * Turns a window scale into rounded pixel sizes and finds one that fits an area, testing the fit
 * on those same rounded sizes plus the frame.
 */
#include "shell/window_scale.h"

#include <algorithm>
#include <cmath>

#include "rules/dimensions.h"

namespace kolvex {

double usableScale(double reported) {
  if (!std::isfinite(reported) || reported <= 0 || reported > maxWindowScale) return 1;
  return std::max(reported, 1.0);
}

int scaledWidth(double windowScale) {
  return static_cast<int>(std::lround(screenWidth * windowScale));
}

int scaledHeight(double windowScale) {
  return static_cast<int>(std::lround(screenHeight * windowScale));
}

double fittingScale(double windowScale, int areaW, int areaH, int frameW, int frameH) {
  const auto fits = [&](double s) {
    return scaledWidth(s) + frameW <= areaW && scaledHeight(s) + frameH <= areaH;
  };
  if (fits(windowScale)) return windowScale;
  // From 3.5 this tries 3, then 2; from exactly 3 the first candidate is the scale already
  // refused, so it is skipped.
  for (double whole = std::floor(windowScale); whole > 1; --whole) {
    if (whole < windowScale && fits(whole)) return whole;
  }
  return 1;
}

}  // namespace kolvex
