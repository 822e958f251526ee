#pragma once

// What the stress tests read off the game's window: which screen shows, where the falling
// piece is, and the game's process.

#include <sys/types.h>

#include <string>

#include "harness.h"

namespace kolvex::window_testing {

enum class Screen { Other, Title, Playing, GameOver };
const char* name(Screen screen);

// Judged from a few spots that only that screen paints so: the title's T picture, the
// preview of the next piece, the game-over skyline.
Screen recognize(const Image& img);

// The top row of the falling piece: the board cells (20 x 20 pixels) mostly covered by a
// colour other than white and the background. -1 unless exactly four such cells show.
int fallingPieceRow(const Image& img);

// The process that owns the window, from its _NET_WM_PID; -1 if it has none.
pid_t windowProcess(Display* x, Window window);

// Standard error with the two lines SDL's disk audio driver always writes taken out.
std::string withoutDiskDriverNotice(const std::string& errorOutput);

}  // namespace kolvex::window_testing
