#pragma once

#include "shell/video_drivers.h"

struct SDL_Window;

namespace kolvex {

// What the display servers' own code gives the table of video drivers: a driver's scale
// and the signs of its lost connection, by the sources its row names. One file per
// operating system answers from that system's display folders (linux/ from x11/ and
// wayland/; win32/), each of which holds its server's side whole.

// The run ends with this when the connection to the display (the X server, the Wayland
// compositor) is lost.
inline constexpr const char* displayLostMessage = "Lost the connection to the display";

// The scale factor of the monitor holding desktop point (x, y), from the source named, as
// desktop toolkits use it: 1 means 96 dots per inch. Needs the video subsystem. Falls back
// to 1, and is 1 for a source the display scales itself.
double desktopScale(ScaleSource source, int x, int y);

// From here on, losing a connection that signals so ends the run with the game's own fatal
// line rather than the library's text (Xlib's handler may not return, so this is the one
// fatal call below main). Nothing for other signals.
void endRunOnDisplayLoss(LossSignal signal);

// Whether a request to quit just seen was the window's display connection breaking, for
// drivers that signal the loss that way.
bool displayLost(LossSignal signal, SDL_Window* window);

}  // namespace kolvex
