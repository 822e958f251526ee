#pragma once

#include "rules/player.h"

namespace kolvex {

// The three players of the run, made once at start-up, before any window exists. Every
// failure here is fatal.
struct GameSounds {
  Player& placeSound;
  Player& startSound;
  Player& gameOverSound;
};
GameSounds SetUpSounds();

}  // namespace kolvex
