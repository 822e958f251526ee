#pragma once

struct SDL_Window;

namespace kolvex {

// The Wayland compositor's side of the display servers' code (shell/display_servers.h);
// its presenter is in shm_presenter_wayland.cpp.

// Whether the window's connection to the compositor has broken. SDL's Wayland driver turns
// that into a request to quit; the connection's own error tells the two apart.
bool waylandConnectionBroken(SDL_Window* window);

}  // namespace kolvex
