#pragma once

#include <string>

#include "rules/player.h"

namespace kolvex {

// The three players of the run, made once at start-up, before any window exists. Every
// failure here is fatal.
struct GameSounds {
  Player& placeSound;
  Player& startSound;
  Player& gameOverSound;
};
GameSounds setUpSounds();

// Empty while the audio device is healthy; otherwise the error that should end the run.
// Polled by the run loop once per frame.
std::string audioDeviceError();

}  // namespace kolvex
