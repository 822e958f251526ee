#pragma once

#include <optional>
#include <string>

struct SDL_Window;

namespace kolvex {

struct Game;
struct Services;

// Runs the game in the window until it is closed: each frame takes the window's events,
// one keyboard snapshot, the ticks that have fallen due (services.clock decides), one
// Draw and the presentation, then sleeps until the next tick is due. Shows the window
// after the first frame. Returns nothing on a close, else the error that ended the loop.
std::optional<std::string> runLoop(Game& game, Services& services, SDL_Window* window);

}  // namespace kolvex
