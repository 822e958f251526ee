/*
 * Builds one stream player for each entry in soundFiles and gives the same raw pointers to a mixer
 * and a decoder thread. Callback mixes a block on the calling thread, while Players lets the
 * caller drive the players by index. LateFrames adds up the late counts that the players keep.
 */
#pragma once

// The three embedded sounds as the game makes them, fed by the real decoder thread; what
// the benchmark drives.

#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "portable/sound_files.h"
#include "shell/audio/decoder_thread.h"
#include "shell/audio/file_tree.h"
#include "shell/audio/mixer.h"
#include "shell/audio/mp3_source.h"
#include "shell/audio/sample_rate.h"
#include "shell/audio/stream_player.h"

namespace kolvex {

class BenchRig {
 public:
  BenchRig() {
    for (const SoundFile& sound : soundFiles) {
      players_.push_back(StreamPlayer::Create(
          std::move(Mp3Source::Open(soundFS.ReadFile(sound.path).Value(), sampleRate).Value()),
          {}));
      refs_.push_back(players_.back().get());
    }
    mixer_ = std::make_unique<Mixer>(refs_);
    decoder_ = std::make_unique<DecoderThread>(refs_);
  }
  // What SDL's callback calls.
  void Callback(std::span<std::int16_t> block) { mixer_->Mix(block); }
  struct PlayerList {
    std::vector<StreamPlayer*>& list;
    Player& operator[](std::size_t i) { return *list[i]; }
  };
  PlayerList Players() { return {refs_}; }
  std::uint64_t LateFrames() const {
    std::uint64_t n = 0;
    for (auto& p : players_) n += p->LateFrames();
    return n;
  }

 private:
  // Members are destroyed in reverse order, so the decoder and the mixer go before the players
  // their pointers refer to.
  std::vector<std::unique_ptr<StreamPlayer>> players_;
  std::vector<StreamPlayer*> refs_;
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<DecoderThread> decoder_;
};

}  // namespace kolvex
