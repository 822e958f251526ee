#pragma once

#include <string>
#include <vector>

namespace kolvex {

// The variables libwayland looks at to find a compositor; empty means unset.
struct WaylandEnvironment {
  std::string runtimeDir;  // XDG_RUNTIME_DIR
  std::string display;     // WAYLAND_DISPLAY
  std::string socket;      // WAYLAND_SOCKET
};

// The video drivers to try, in SDL's order, when the player has not named one: every
// driver that shows a window on a screen ("offscreen", "dummy" and "evdev", dummy's twin
// with keyboard input, draw nowhere, and a game nobody can see or close should not run),
// and "wayland" only where libwayland could reach a compositor at all. Without
// XDG_RUNTIME_DIR, a socket or an absolute WAYLAND_DISPLAY it cannot, and on the way to
// failing it writes a line of its own to standard error.
std::vector<std::string> videoDriversToTry(const std::vector<std::string>& available,
                                           const WaylandEnvironment& environment);

}  // namespace kolvex
