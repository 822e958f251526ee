#pragma once

namespace kolvex {

// The X server's side of the display servers' code (shell/display_servers.h).

// The desktop's one scale: the Xft.dpi resource, which desktop toolkits read too, over 96.
// 1 where it is unset or the display cannot be opened.
double xResourcesScale();

// Ends the run with the game's fatal line when the connection to the X display breaks.
void endRunOnXConnectionLoss();

}  // namespace kolvex
