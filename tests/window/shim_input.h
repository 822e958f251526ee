#pragma once

// The test's end of the input shim (input_shim.cpp, preloaded into the game): a FIFO of
// its own, named to the game in its environment, through which the test holds keys in the
// running game (and, in VirtualControllers, works SDL virtual game controllers there).

#include <string>
#include <vector>

namespace kolvex::testing {

class ShimInput {
 public:
  ShimInput();
  ~ShimInput();
  ShimInput(const ShimInput&) = delete;
  ShimInput& operator=(const ShimInput&) = delete;

  // For the game's environment: the shim preloaded, and where its commands come from.
  std::vector<std::string> Environment() const;

  // Keys by SDL's scancode names ("Return", "Left"), held from the game's next frame on
  // until let go, whichever window has the focus.
  void KeyDown(const std::string& key);
  void KeyUp(const std::string& key);
  // Held for several frames, then let go.
  void Press(const std::string& key);

 protected:
  void Send(const std::string& line);

 private:
  std::string dir_, path_, shimLink_;
  int fifo_ = -1;  // opened at the first command: the game opens its end as it starts
};

}  // namespace kolvex::testing
