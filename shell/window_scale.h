#pragma once

namespace kolvex {

// The scale the window takes from the one the desktop reports (1 = 96 dots per inch).
// Anything but a finite number above 0 counts as unset, and so does a scale above
// maxWindowScale, which no desktop offers (Windows' highest setting is 500 %; a larger
// figure is a typo such as an Xft.dpi of 3932, and would ask for a window of many
// thousand pixels). Below 1 counts as 1: the game's pixels are already as small as they
// can be and stay readable, and Windows offers nothing under 100 %.
inline constexpr double maxWindowScale = 5;
double usableScale(double reported);

// The largest scale, not above `windowScale`, at which the game's window (its logical
// screen times the scale, plus a frame of frameW x frameH) fits an area of areaW x areaH:
// the scale itself when it fits, else the largest whole factor that fits, so the pixels stay
// sharp; never below 1, even on a screen too small for that.
double fittingScale(double windowScale, int areaW, int areaH, int frameW = 0, int frameH = 0);

// The window's size in pixels at a scale.
int scaledWidth(double windowScale);
int scaledHeight(double windowScale);

}  // namespace kolvex
