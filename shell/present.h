#pragma once

#include <cstdint>
#include <vector>

#include "shell/result.h"

struct SDL_Surface;

namespace kolvex {

// Where a logical screen of w x h goes in an output of outW x outH: scaled by the smaller
// of the two ratios and centred. factor is that scale when it is a whole number, else 0.
struct CanvasPlacement {
  int x = 0, y = 0, w = 0, h = 0;
  int factor = 0;
};
CanvasPlacement placeCanvas(int w, int h, int outW, int outH);

// Copies w x h pixels (0xAARRGGBB, rows top to bottom, `stride` pixels apart) into the
// surface as PlaceCanvas places them and fills the bars around them black. Whole-number
// factors copy pixels without smoothing.
class Presenter {
 public:
  // Fails, in SDL's words, when the surface cannot take the picture.
  Result<void> Present(const std::uint32_t* pixels, int w, int h, int stride, SDL_Surface* target);

 private:
  // False with SDL's error set.
  bool Draw(const std::uint32_t* pixels, int w, int h, int stride, SDL_Surface* target);
  std::vector<std::uint32_t> scratch_;
};

}  // namespace kolvex
