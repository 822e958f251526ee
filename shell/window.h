#pragma once

#include <memory>

#include "shell/frame.h"
#include "shell/presenter.h"
#include "shell/result.h"
#include "shell/video_drivers.h"

struct SDL_Window;

namespace kolvex {

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Where a w x h window opens in a monitor's free area: centred across, one third of the
// height left over above it (never above the area's top).
Rect placeWindow(const Rect& freeArea, int w, int h);

// The game's window and what shows its frames.
struct GameWindow {
  SDL_Window* window = nullptr;
  std::unique_ptr<Presenter> presenter;
  const VideoDriver* driver = nullptr;  // the one it opened on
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
