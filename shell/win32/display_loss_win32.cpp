#include "shell/display_loss.h"

namespace kolvex {

// Windows has no display connection to lose.
void endRunOnDisplayLoss() {}
bool displayLost(SDL_Window*) {
  return false;
}

}  // namespace kolvex
