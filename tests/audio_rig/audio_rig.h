#pragma once

// The game's sound engine without a device, for the tests and benchmarks that drive it
// under its real threads. Three threads meet here, as in the game:
// - the caller's game thread makes the game's calls on the players (RandomGameCalls);
// - the decoder thread, the engine's own, started with the rig, feeds every player;
// - the caller's device thread calls Mix, as SDL's callback calls the mixer; Mix takes no
//   lock and allocates nothing.
// The players and their order are fixed when the rig is made, before either thread starts.

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "seams/sound_roles.h"
#include "shell/audio/decoder_thread.h"
#include "shell/audio/mixer.h"
#include "shell/audio/sample_source.h"
#include "shell/audio/stream_player.h"
#include "shell/result.h"

namespace kolvex {

class AudioRig {
 public:
  struct Options {
    // In place of the game's own sizes for a role's player: small ones make its ring wrap
    // and its decoder start over many times a second.
    std::array<std::optional<StreamPlayer::Sizes>, soundCount> sizes{};
    // Players over these sources too, mixed and decoded after the game's.
    std::vector<std::unique_ptr<SampleSource>> more;
  };

  // A player for every sound of the game's list, on its embedded file, made as the game
  // makes it; a failure names the file. The decoder thread starts here.
  static Result<std::unique_ptr<AudioRig>> Open(Options options);
  static Result<std::unique_ptr<AudioRig>> Open();

  // Device thread: the next block, as SDL's callback asks for it.
  void Mix(std::span<std::int16_t> block) { mixer_->Mix(block); }

  // The game's players, by role, then the further ones.
  StreamPlayer& Sound(SoundRole role) const { return *all_[role]; }
  std::span<StreamPlayer* const> Sounds() const { return {all_.data(), soundCount}; }
  std::span<StreamPlayer* const> More() const { return std::span(all_).subspan(soundCount); }
  std::span<StreamPlayer* const> All() const { return all_; }

  // Frames the device had to wait for, the decoder being late, over every player.
  std::uint64_t LateFrames() const;

 private:
  AudioRig() = default;

  // Declared first, gone last: the decoder thread stops before the players go.
  std::vector<std::unique_ptr<StreamPlayer>> owned_;
  std::vector<StreamPlayer*> all_;
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<DecoderThread> decoder_;
};

// The calls the game makes on a player.
enum class GameCall { rewindAndPlay, pause, play, rewind, isPlaying };

// How often a call comes, in hundredths of the draws.
struct CallShare {
  GameCall call;
  int percent;
};

// The game thread's calls at random: each Next picks a player and a call by their shares
// (which add up to 100) and makes it. The same seed makes the same calls.
class RandomGameCalls {
 public:
  RandomGameCalls(std::span<StreamPlayer* const> players, std::uint32_t seed,
                  std::span<const CallShare> shares);

  struct Made {
    std::size_t player;  // its place in the players given
    GameCall call;
  };
  Made Next();

 private:
  std::vector<StreamPlayer*> players_;
  std::vector<CallShare> shares_;
  std::mt19937 random_;
  std::uniform_int_distribution<std::size_t> pick_;
  std::uniform_int_distribution<int> draw_{0, 99};
};

}  // namespace kolvex
