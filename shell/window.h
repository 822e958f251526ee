#pragma once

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

// Starts SDL's video without opening anything. Having no display is a failure too. Done
// before the sounds are set up: SDL's video starts measurably slower once other threads
// (the audio device's, the decoder's) are running.
Result<void> startVideo();

// The game's window: 200 x 400 times the scale of the monitor under the mouse pointer (as
// large as fits the monitor's free area), titled "Kolvex", fixed size, decorated, still
// hidden (the loop shows it once the first frame is in it). Needs startVideo().
Result<SDL_Window*> openWindow();

// Closes the window and SDL (with it the audio device, so its thread stops before the
// objects it plays from are destroyed).
void closeWindow(SDL_Window* window);

}  // namespace kolvex
