#include <algorithm>

#include "flow/keys.h"
#include "flow/messages.h"
#include "flow/services.h"
#include "rules/game.h"

namespace kolvex {

std::int64_t speedThreshold(std::int64_t score) { return std::max<std::int64_t>(32 - score / 500, 10); }

namespace {

void RestartIfStopped(Player& player) {
  if (!player.IsPlaying()) {
    player.Rewind();
    player.Play();
  }
}

void UpdateStart(Game& g, const Keys& keys, Services& io) {
  RestartIfStopped(io.startSound);
  if (keys.enter && !g.spacePressed) {
    io.startSound.Pause();
    g.state = StatePlaying;
    // Enter shares the Space latch, so a Space already held waits for a fresh press.
    g.spacePressed = true;
  } else if (!keys.enter) {
    g.spacePressed = false;
  }
}

// A held key acts once per press; a blocked move leaves the latch clear so the key acts
// as soon as the way is free.
template <typename Act>
void Latched(bool held, bool& latch, bool allowed, Act act) {
  if (held && !latch && allowed) {
    act();
    latch = true;
  } else if (!held) {
    latch = false;
  }
}

void UpdatePlaying(Game& g, const Keys& keys, Services& io) {
  if (!g.currentPiece) g.SpawnPiece(io.random);

  Latched(keys.space, g.spacePressed, g.CanRotate(), [&] { g.RotatePiece(); });
  Latched(keys.left, g.leftPressed, g.CanMove(g.currentX - 1, g.currentY), [&] { --g.currentX; });
  Latched(keys.right, g.rightPressed, g.CanMove(g.currentX + 1, g.currentY),
          [&] { ++g.currentX; });
  if (keys.down && g.CanMove(g.currentX, g.currentY + 1)) ++g.currentY;

  ++g.moveDownTimer;
  if (g.moveDownTimer > speedThreshold(g.score)) {
    g.moveDownTimer = 0;
    if (g.CanMove(g.currentX, g.currentY + 1)) {
      ++g.currentY;
    } else {
      g.PlacePiece(io.placeSound);
      g.ClearFullLines();
      g.SpawnPiece(io.random);
      if (!g.CanMove(g.currentX, g.currentY)) {
        g.state = StateGameOver;
        // Every game over shows its credits from the first one, 3 s each: without this a
        // second game over would race through them until the timer caught up.
        g.messages.clear();
        g.currentMessageIndex = 0;
        g.messageChangeTimer = 0;
        g.gameOverTime = zeroInstant;
      }
    }
  }

  if (g.state == StateGameOver) RestartIfStopped(io.gameOverSound);
}

void UpdateGameOver(Game& g, const Keys& keys, Services& io) {
  if (keys.r) {
    io.gameOverSound.Pause();
    g.ResetGame();
  }
  const Instant now = io.clock.Now();
  if (g.gameOverTime == zeroInstant) g.InitGameOver(now);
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
      UpdateStart(*this, keys, services);
      break;
    case StatePlaying:
      UpdatePlaying(*this, keys, services);
      break;
    case StateGameOver:
      UpdateGameOver(*this, keys, services);
      break;
    default:
      break;
  }
}

std::pair<int, int> Game::Layout(int, int) const { return {screenWidth, screenHeight}; }

}  // namespace kolvex
