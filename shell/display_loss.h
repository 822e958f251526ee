#pragma once

namespace kolvex {

// From here on, losing the connection to the display (the X server gone) ends the run
// with the game's own fatal line rather than Xlib's text. Xlib's handler for that may not
// return, so this is the one fatal call below main. Nothing to do on Windows.
#ifdef _WIN32
inline void endRunOnDisplayLoss() {}
#else
void endRunOnDisplayLoss();
#endif

}  // namespace kolvex
