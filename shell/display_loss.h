#pragma once

struct SDL_Window;

namespace kolvex {

// What the run ends with when the connection to the display (the X server, the Wayland
// compositor) is lost.
inline constexpr const char* displayLostMessage = "Lost the connection to the display";

// From here on, losing the connection to an X display ends the run with the game's own
// fatal line rather than Xlib's text. Xlib's handler for that may not return, so this is
// the one fatal call below main.
void endRunOnDisplayLoss();

// Whether the window's display connection has broken, for drivers that report that as a
// request to quit (Wayland's) rather than through a handler.
bool displayLost(SDL_Window* window);

}  // namespace kolvex
