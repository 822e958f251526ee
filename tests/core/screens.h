#pragma once

#include <string>
#include <vector>

#include "rules/game.h"

namespace kolvex::testing {

// Fixed records of the three screens, drawn for the reference images.
struct Screen {
  std::string name;
  Game game;
};
std::vector<Screen> referenceScreens();

}  // namespace kolvex::testing
