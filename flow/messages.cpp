#include "flow/messages.h"

#include "rules/game.h"

namespace kolvex {

void Game::InitGameOver(std::int64_t now) {
  messages.assign(gameOverMessages.begin(), gameOverMessages.end());
  currentMessageIndex = 0;
  gameOverTime = now;
}

}  // namespace kolvex
