#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "rules/game.h"
#include "seams/keys.h"

namespace kolvex::testing {

// A recorded game: the seed of its deal and one key snapshot per tick. On disk, after '#'
// comment lines, each line is "COUNT KEYS": KEYS are letters for the held keys (E enter,
// S space, L left, R right, D down, X the R key) or '-' for none, held for COUNT ticks.
struct Recording {
  std::uint64_t seed = 0;
  std::vector<Keys> ticks;
};

std::string formatRecording(const Recording& recording);
bool parseRecording(const std::string& text, Recording& out);

// The fake clock of a replay: tick k happens k/60 s after a fixed start.
std::int64_t replayInstant(std::int64_t tick);

// FNV-1a over every field of the record, in declared order; it names each one, so that a
// new field cannot go unhashed.
std::uint64_t hashRecord(const Game& g);

}  // namespace kolvex::testing
