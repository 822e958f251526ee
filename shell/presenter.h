#pragma once

#include <memory>

#include "shell/frame.h"
#include "shell/result.h"

struct SDL_Window;

namespace kolvex {

// Shows the game's frames in its window, one way per kind of window. Each places the
// frame as placeCanvas does and fills the bars around it black, scaling by the nearest
// pixel: whole-number factors give every game pixel a whole block. None waits for vsync:
// the frame timer paces the loop, and a hidden window must not stop the game.
class Presenter {
 public:
  virtual ~Presenter() = default;
  // Fails, in the words of whatever refused the picture.
  virtual Result<void> Show(const Frame& frame) = 0;
  // The window's size changed, or the renderer's device was reset: what was made for the
  // old one is made again at the next frame.
  virtual void Forget() = 0;
};

// The one way the window's frames are shown, chosen once: its surface where the video
// driver gives one (X11, Windows: no OpenGL stack loaded, the least memory and start-up
// time), else shared-memory buffers on Wayland, else SDL's renderer. Fails, in SDL's
// words, when none can show the window.
Result<std::unique_ptr<Presenter>> openPresenter(SDL_Window* window);

}  // namespace kolvex
