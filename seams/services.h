#pragma once

#include "seams/clock.h"
#include "seams/player.h"

namespace kolvex {

class Random;

// What a tick may reach outside the record: the clock, the random source and the three
// sounds. The shell fills it with real devices, tests with fakes.
struct Services {
  Clock& clock;
  Random& random;
  Player& placeSound;
  Player& startSound;
  Player& gameOverSound;
};

}  // namespace kolvex
