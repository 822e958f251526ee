#pragma once

namespace kolvex {

// Frees a console window that was opened just for this process (started from the
// desktop), so none stays open beside the game; a console shared with a terminal is
// kept for error output. Failures are ignored. Does nothing where consoles are not a
// thing.
void releaseOwnConsole();

}  // namespace kolvex
