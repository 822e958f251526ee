// Kolvex: start-up in a fixed order, then the run loop until the window closes.
#include <optional>
#include <string>

#include "flow/services.h"
#include "rules/game.h"
#include "rules/random.h"
#include "shell/clock.h"
#include "shell/console.h"
#include "shell/fatal.h"
#include "shell/loop.h"
#include "shell/sound_setup.h"
#include "shell/window.h"

int main(int, char**) {
  using namespace kolvex;

  releaseOwnConsole();
  startVideo();
  // Sounds before the window: a failure here ends the run before anything shows.
  const GameSounds sounds = setUpSounds();

  Game game{};
  game.state = StateStart;

  SDL_Window* window = openWindow();

  SteadyClock clock;
  Random random(Random::UnpredictableSeed());
  Services services{clock, random, sounds.placeSound, sounds.startSound, sounds.gameOverSound};
  if (const std::optional<std::string> error = runLoop(game, services, window)) fatal(*error);
  closeWindow(window);
  return 0;
}
