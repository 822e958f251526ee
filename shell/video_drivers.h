#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "shell/result.h"

namespace kolvex {

// How a driver's window sizes are counted: in the screen's pixels, or in the compositor's
// units whatever the output's pixel density (the window then asks for the density's real
// pixels and the compositor tells the scale).
enum class WindowSizing { pixels, units };

// Where the window's scale comes from: none (1), the X resources' Xft.dpi (one for the
// whole desktop), the monitor's DPI (Windows, per monitor), or the compositor, which
// scales a window sized in units itself.
enum class ScaleSource { none, xResources, monitorDpi, compositor };

// How the loss of the display's connection shows: never (no connection, or none to
// lose), through Xlib's handler for a broken connection, or as a request to quit with
// the connection's own error set (SDL's Wayland driver).
enum class LossSignal { never, connectionHandler, quitWithError };

// What the game knows of one video driver SDL may start.
struct VideoDriver {
  std::string_view name;  // as SDL names it
  // On a screen someone looks at: a game nobody can see or close should not run.
  bool showsWindow;
  // Finds its compositor only through libwayland's variables (see videoDriversToTry).
  bool needsCompositorVariables;
  WindowSizing sizing;
  ScaleSource scale;
  LossSignal loss;
};

// The row of the driver named so, in any case, as SDL matches names; a driver the game
// has no row for shows a window sized in pixels at scale 1 and has no loss to watch.
const VideoDriver& videoDriver(std::string_view name);

// The variables libwayland looks at to find a compositor; empty means unset.
struct WaylandEnvironment {
  std::string runtimeDir;  // XDG_RUNTIME_DIR
  std::string display;     // WAYLAND_DISPLAY
  std::string socket;      // WAYLAND_SOCKET
};

// The video drivers to try, in SDL's order, when the player has not named one: every
// driver that shows a window, and one that needs a compositor only where libwayland could
// reach one at all. Without XDG_RUNTIME_DIR, a socket or an absolute WAYLAND_DISPLAY it
// cannot, and on the way to failing it writes a line of its own to standard error.
std::vector<std::string> videoDriversToTry(const std::vector<std::string>& available,
                                           const WaylandEnvironment& environment);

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

// The running driver could not show the window, for the reason given: it is stopped and
// the next one that starts runs in its place. Fails, naming every driver tried and why,
// when none is left.
Result<void> fallBack(VideoDrivers& drivers, const std::string& why);

}  // namespace kolvex
