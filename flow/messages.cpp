/*
 * Puts the game-over credits back to the first one and restarts their timing.
 */
#include "flow/messages.h"

#include "rules/game.h"
#include "seams/clock.h"

namespace kolvex {

void Game::RestartCredits(std::int64_t start) {
  messages.clear();
  // A zero start only empties the list; updateGameOver calls again with the clock's time to fill
  // it.
  if (start != zeroInstant) {
    for (const GameOverMessage& m : gameOverMessages) messages.emplace_back(m.text);
  }
  currentMessageIndex = 0;
  messageChangeTimer = 0;
  gameOverTime = start;
}

}  // namespace kolvex
