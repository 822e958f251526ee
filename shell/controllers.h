#pragma once

#include <SDL.h>

#include <map>

#include "seams/keys.h"

namespace kolvex {

// The game controllers plugged in, any number, opened and closed as SDL reports them and
// read once a frame into the keys the keyboard gives. A joystick SDL has no game
// controller mapping for is left alone.
class Controllers {
 public:
  Controllers() = default;
  ~Controllers();
  Controllers(const Controllers&) = delete;
  Controllers& operator=(const Controllers&) = delete;

  // Starts SDL's game-controller subsystem; those already plugged in then arrive as
  // added events. Without it the game still plays with the keyboard.
  void Start();
  // Opens an added controller, closes a removed one; other events are not its business.
  void Take(const SDL_Event& event);
  // What is held on any of them as of the last event pump; nothing while the window
  // lacks the focus, as SDL itself ignores presses then.
  Keys Sample() const;

 private:
  std::map<SDL_JoystickID, SDL_GameController*> open_;
};

}  // namespace kolvex
