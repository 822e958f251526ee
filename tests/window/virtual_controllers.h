#pragma once

// The test's end of the controller shim (controller_shim.cpp, preloaded into the game):
// a FIFO of its own, named to the game in its environment, through which the test plugs
// SDL virtual game controllers into the running game and works them.

#include <string>
#include <vector>

namespace kolvex::testing {

class VirtualControllers {
 public:
  VirtualControllers();
  ~VirtualControllers();
  VirtualControllers(const VirtualControllers&) = delete;
  VirtualControllers& operator=(const VirtualControllers&) = delete;

  // For the game's environment: the shim preloaded, and where its commands come from.
  std::vector<std::string> Environment() const;

  // Controllers are named by slot; buttons and axes by SDL's names ("start", "dpleft",
  // "leftx"). The game sees each command from its next frame on.
  void Attach(const std::string& slot);
  void Detach(const std::string& slot);
  void Press(const std::string& slot, const std::string& button);
  void Release(const std::string& slot, const std::string& button);
  void Axis(const std::string& slot, const std::string& axis, int value);
  // Pressed for several frames, then let go.
  void Tap(const std::string& slot, const std::string& button);

 private:
  void Send(const std::string& line);

  std::string dir_, path_;
  int fifo_ = -1;  // opened at the first command: the game opens its end as it starts
};

}  // namespace kolvex::testing
