#pragma once

#include <memory>
#include <string>
#include <vector>

#include "shell/frame.h"
#include "shell/presenter.h"
#include "shell/result.h"

struct SDL_Window;

namespace kolvex {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Where a w x h window opens in a monitor's free area: centred across, one third of the
// height left over above it (never above the area's top).
Rect placeWindow(const Rect& freeArea, int w, int h);

// The video drivers the run may still use: the one running first, then the others to
// fall back on when it cannot show the game's window, and why those tried so far failed.
struct VideoDrivers {
  std::string running;
  std::vector<std::string> untried;
  std::vector<std::string> failures;  // "driver: why"
};

// Starts SDL's video without opening anything, on the first driver that starts. Having
// no display is a failure too. Done before the sounds are set up: SDL's video starts
// measurably slower once other threads (the audio device's, the decoder's) are running.
Result<VideoDrivers> startVideo();

// The game's window and what shows its frames.
struct GameWindow {
  SDL_Window* window = nullptr;
  std::unique_ptr<Presenter> presenter;
  bool shown = false;
};

// The game's window: 200 x 400 times the scale of the monitor under the mouse pointer (as
// large as fits the monitor's free area; on Wayland 200 x 400 in the compositor's units,
// at the output's own pixel density), titled "Kolvex", fixed size, decorated, still
// hidden (shown with its first frame). A driver that cannot give the window or show a
// frame in it is left for the next one; the failure names every driver tried.
Result<GameWindow> openWindow(VideoDrivers& drivers);

// Presents one frame, the window shown with the first: just before it, as a Wayland window
// takes a picture only once it is shown, and appears with it, so that no empty frame is
// seen first (on X11 SDL waits for the window to be mapped, and the frame follows).
Result<void> showFrame(GameWindow& window, const Frame& frame);

// Closes the window and SDL (with it the audio device, so its thread stops before the
// objects it plays from are destroyed).
void closeWindow(GameWindow& window);

}  // namespace kolvex
