#pragma once

#include "shell/result.h"

namespace kolvex {

struct Game;
struct GameWindow;
struct Services;

// Whatever else may end the run with an error while it plays (the sound device), asked
// once a frame.
using RunCheck = Result<void> (*)();

// Runs the game in the window until it is closed: each frame takes the window's events,
// asks `check`, takes one snapshot of the keyboard and the game controllers together,
// runs the ticks that have fallen due (services.clock decides), one Draw and the
// presentation, then sleeps until the next tick is due. Starts the controllers once the
// first frame is shown. Ends on a close, or with the error that ended the loop (a lost
// display among them).
Result<void> runLoop(Game& game, Services& services, GameWindow& window, RunCheck check);

}  // namespace kolvex
