#pragma once

#include <optional>
#include <string>
#include <vector>

#include "image.h"
#include "rules/game.h"

namespace kolvex::testing {

// Fixed records of the three screens, drawn for the reference images
// (tests/core/golden/NAME.ppm, written by make_goldens).
struct ReferenceScreen {
  std::string name;
  Game game;
};
std::vector<ReferenceScreen> referenceScreens();

std::string referenceImagePath(const std::string& name);
std::optional<Image> referenceImage(const std::string& name);

}  // namespace kolvex::testing
