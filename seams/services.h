#pragma once

#include <array>
#include <cstddef>

#include "seams/clock.h"
#include "seams/player.h"
#include "seams/sound_roles.h"

namespace kolvex {

class Random;

// One player for each of the game's sounds, by role: sounds[gameOverSound].
using SoundPlayers = std::array<Player*, soundCount>;

// The players of `all`, one per role, in its order: how the shells and tests fill Services.
template <typename P>
SoundPlayers playersOf(std::array<P, soundCount>& all) {
  SoundPlayers players{};
  for (std::size_t role = 0; role < soundCount; ++role) players[role] = &all[role];
  return players;
}

// What a tick may reach outside the record: the clock, the random source and the game's
// sounds. The shell fills it with real devices, tests with fakes.
struct Services {
  Clock& clock;
  Random& random;
  SoundPlayers sounds;

  Player& Sound(SoundRole role) const { return *sounds[role]; }
};

}  // namespace kolvex
