// Kolvex: start-up in a fixed order, then the run loop until the window closes. Every
// failure below comes back here and ends the run with one fatal line.
#include <utility>

#include "rules/game.h"
#include "rules/random.h"
#include "seams/services.h"
#include "shell/audio/game_sounds.h"
#include "shell/clock.h"
#include "shell/console.h"
#include "shell/fatal.h"
#include "shell/library_logs.h"
#include "shell/loop.h"
#include "shell/seed.h"
#include "shell/window.h"

namespace {

using namespace kolvex;

template <typename T>
T orFatal(Result<T> result) {
  if (!result.Ok()) fatal(result.Error());
  return std::move(result.Value());
}

void orFatal(const Result<void>& result) {
  if (!result.Ok()) fatal(result.Error());
}

}  // namespace

int main(int, char**) {
  releaseOwnConsole();
  quietLibraryLogs();
  VideoDrivers drivers = orFatal(startVideo());
  // Sounds before the window: a failure here ends the run before anything shows.
  const SoundPlayers sounds = orFatal(openGameSounds());

  Game game{};
  game.state = StateStart;

  GameWindow window = orFatal(openWindow(drivers));

  SteadyClock clock;
  Random random(unpredictableSeed());
  Services services{clock, random, sounds};
  orFatal(runLoop(game, services, window, soundCheck));
  closeWindow(window);
  return 0;
}
