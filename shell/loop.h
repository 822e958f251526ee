#pragma once

#include "shell/result.h"

struct SDL_Window;

namespace kolvex {

struct Game;
struct Services;

// Whatever else may end the run with an error while it plays (the sound device), asked
// once a frame.
using RunCheck = Result<void> (*)();

// Runs the game in the window until it is closed: each frame takes the window's events,
// asks `check`, takes one snapshot of the keyboard and the game controllers together,
// runs the ticks that have fallen due (services.clock decides), one Draw and the
// presentation, then sleeps until the next tick is due. Shows the window after the first
// frame and only then starts the controllers. Ends on a close, or with the error that
// ended the loop.
Result<void> runLoop(Game& game, Services& services, SDL_Window* window, RunCheck check);

}  // namespace kolvex
