#include "shell/window_scale.h"

#include <algorithm>
#include <cmath>

#include "rules/game.h"

namespace kolvex {

double usableScale(double reported) {
  if (!std::isfinite(reported) || reported <= 0 || reported > maxWindowScale) return 1;
  return std::max(reported, 1.0);
}

int scaledWidth(double scale) {
  return static_cast<int>(std::lround(screenWidth * scale));
}

int scaledHeight(double scale) {
  return static_cast<int>(std::lround(screenHeight * scale));
}

double fittingScale(double scale, int areaW, int areaH, int frameW, int frameH) {
  const auto fits = [&](double s) {
    return scaledWidth(s) + frameW <= areaW && scaledHeight(s) + frameH <= areaH;
  };
  if (fits(scale)) return scale;
  for (double whole = std::floor(scale); whole > 1; --whole) {
    if (whole < scale && fits(whole)) return whole;
  }
  return 1;
}

}  // namespace kolvex
