#pragma once

#include <cstdint>
#include <vector>

#include "shell/frame.h"

struct SDL_Surface;

namespace kolvex {

// Draws frames into a surface of any pixel layout, placed and scaled as every presenter
// does, copied by the game itself.
class SurfaceDrawing {
 public:
  // False, with SDL's error set, when the surface cannot take the picture.
  bool Draw(const Frame& frame, SDL_Surface* target);

 private:
  std::vector<std::uint32_t> scratch_;
};

}  // namespace kolvex
