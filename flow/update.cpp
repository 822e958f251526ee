#include "flow/messages.h"
#include "flow/speed.h"
#include "rules/game.h"
#include "seams/keys.h"
#include "seams/services.h"

namespace kolvex {

namespace {

void restartIfStopped(Player& player) {
  if (!player.IsPlaying()) {
    player.Rewind();
    player.Play();
  }
}

void updateStart(Game& g, const Keys& keys, Services& io) {
  restartIfStopped(io.Sound(startSound));
  if (keys.enter && !g.spacePressed) {
    io.Sound(startSound).Pause();
    g.state = StatePlaying;
    // Enter shares the Space latch, so a Space already held waits for a fresh press.
    g.spacePressed = true;
  } else if (!keys.enter) {
    g.spacePressed = false;
  }
}

// A held key acts once per press. A refused action leaves the latch clear, so a key still
// held acts as soon as the way is free.
template <typename TryAct>
void oncePerPress(bool held, bool& latch, TryAct tryAct) {
  if (!held) {
    latch = false;
  } else if (!latch && tryAct()) {
    latch = true;
  }
}

bool tryTurn(Game& g) {
  if (!g.CanRotate()) return false;
  g.RotatePiece();
  return true;
}

bool tryShift(Game& g, std::int64_t dx) {
  if (!g.CanMove(g.currentX + dx, g.currentY)) return false;
  g.currentX += dx;
  return true;
}

void updatePlaying(Game& g, const Keys& keys, Services& io) {
  if (!g.currentPiece) g.SpawnPiece(io.random);

  oncePerPress(keys.space, g.spacePressed, [&] { return tryTurn(g); });
  oncePerPress(keys.left, g.leftPressed, [&] { return tryShift(g, -1); });
  oncePerPress(keys.right, g.rightPressed, [&] { return tryShift(g, 1); });
  if (keys.down && g.CanMove(g.currentX, g.currentY + 1)) ++g.currentY;

  ++g.moveDownTimer;
  if (g.moveDownTimer > speedThreshold(g.score)) {
    g.moveDownTimer = 0;
    if (g.CanMove(g.currentX, g.currentY + 1)) {
      ++g.currentY;
    } else {
      g.PlacePiece(io.Sound(placeSound));
      g.ClearFullLines();
      g.SpawnPiece(io.random);
      if (!g.CanMove(g.currentX, g.currentY)) {
        g.state = StateGameOver;
        // Every game over shows its credits from the first one, 3 s each: without this a
        // second game over would race through them until the timer caught up.
        g.RestartCredits(zeroInstant);
      }
    }
  }

  if (g.state == StateGameOver) restartIfStopped(io.Sound(gameOverSound));
}

void updateGameOver(Game& g, const Keys& keys, Services& io) {
  if (keys.r) {
    io.Sound(gameOverSound).Pause();
    g.ResetGame();
  }
  const Instant now = io.clock.Now();
  if (g.gameOverTime == zeroInstant) g.RestartCredits(now);
  const std::int64_t step = messageSeconds * nanosecondsPerSecond;
  if (!g.messages.empty() && now - g.gameOverTime >= g.messageChangeTimer + step) {
    g.messageChangeTimer += step;
    g.currentMessageIndex =
        (g.currentMessageIndex + 1) % static_cast<std::int64_t>(g.messages.size());
  }
}

}  // namespace

void Game::Update(const Keys& keys, Services& services) {
  switch (state) {
    case StateStart:
      updateStart(*this, keys, services);
      break;
    case StatePlaying:
      updatePlaying(*this, keys, services);
      break;
    case StateGameOver:
      updateGameOver(*this, keys, services);
      break;
    default:
      break;
  }
}

std::pair<int, int> Game::Layout(int, int) const {
  return {screenWidth, screenHeight};
}

}  // namespace kolvex
