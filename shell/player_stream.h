#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <vector>

#include "rules/player.h"
#include "shell/player_source.h"

namespace kolvex {

// A player over a decoded stream, at volume 1. All decoding is done by Refill(), on the
// decoder thread: first the head, the first second or so, which is kept so that a
// restart never waits for the decoder; then, while it plays, the rest, a little ahead
// of the play position. The game-thread calls only take the lock for a moment.
class StreamPlayer final : public Player {
 public:
  struct Sizes {
    size_t headFrames = 44100;   // kept from the start
    size_t aheadFrames = 44100;  // decoded ahead of the play position, at most
    size_t chunkFrames = 2048;   // decoded per Refill
  };

  // Paused at position 0. Decodes nothing yet.
  static std::unique_ptr<StreamPlayer> Create(std::unique_ptr<SampleSource> source, Sizes sizes);

  bool IsPlaying() const override;
  void Rewind() override;
  void Play() override;
  void Pause() override;

  // Audio thread: while playing, adds the next frames to `mix` (two values a frame) and
  // moves on; at the end of the stream the player stops. Frames not decoded yet are
  // skipped over in `mix` but not in the stream: the player waits for them.
  void MixInto(std::span<int32_t> mix);

  // Decoder thread: decodes the head, or one chunk ahead when there is room. True when
  // there may be more to do at once.
  bool Refill();

  // Called, with no lock held, when the player needs the decoder: on play, and when a
  // rewind dropped the decoded frames ahead.
  void SetWake(std::function<void()> wake) { wake_ = std::move(wake); }

  // Empty unless decoding failed while running.
  std::string Error() const;
  bool Failed() const { return failed_.load(std::memory_order_relaxed); }
  // Frames the mixer had to wait for because the decoder was late.
  uint64_t LateFrames() const;

 private:
  StreamPlayer(std::unique_ptr<SampleSource> source, Sizes sizes);
  bool DecodeHead();
  bool Restart(uint64_t generation);

  const Sizes sizes_;
  std::function<void()> wake_;
  std::atomic<bool> failed_{false};

  // Shared between the threads, under mutex_.
  mutable std::mutex mutex_;
  bool playing_ = false;
  uint64_t position_ = 0;
  bool endKnown_ = false;
  uint64_t end_ = 0;
  std::vector<int16_t> head_;  // frames [0, headLength_)
  uint64_t headLength_ = 0;
  std::vector<int16_t> ahead_;  // frames [aheadStart_, aheadEnd_), frame f at f % aheadFrames
  uint64_t aheadStart_ = 0;
  uint64_t aheadEnd_ = 0;
  uint64_t generation_ = 0;  // counts the times the frames ahead were dropped
  uint64_t lateFrames_ = 0;
  std::string error_;

  // The decoder side, used by one Refill at a time.
  std::mutex decodeMutex_;
  bool headDecoded_ = false;
  std::unique_ptr<SampleSource> source_;
  uint64_t sourceGeneration_ = 0;
  std::vector<int16_t> scratch_;
};

}  // namespace kolvex
