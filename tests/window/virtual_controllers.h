#pragma once

// SDL virtual game controllers plugged into the running game and worked through the
// input shim (shim_input.h).

#include <string>

#include "shim_input.h"

namespace kolvex::testing {

class VirtualControllers : public ShimInput {
 public:
  // Controllers are named by slot; buttons and axes by SDL's names ("start", "dpleft",
  // "leftx"). The game sees each command from its next frame on.
  void Attach(const std::string& slot);
  void Detach(const std::string& slot);
  void Press(const std::string& slot, const std::string& button);
  void Release(const std::string& slot, const std::string& button);
  void Axis(const std::string& slot, const std::string& axis, int value);
  // Pressed for several frames, then let go.
  void Tap(const std::string& slot, const std::string& button);
};

}  // namespace kolvex::testing
