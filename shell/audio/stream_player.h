#pragma once

// Threads: the game thread calls Play, Pause, Rewind and IsPlaying; the decoder thread
// calls Refill; the device thread calls MixInto. They share only atomics (the play state,
// the head's readiness, the end, the failure flag) and the FrameRing, so none of them
// ever waits for another.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "seams/player.h"
#include "shell/audio/frame_ring.h"
#include "shell/audio/sample_source.h"

namespace kolvex {

// A player over a decoded stream, at volume 1. The decoder thread decodes its head (the
// first second or so) once and keeps it, so that a restart never waits for decoding;
// while it plays, the decoder keeps the frames after the head coming through a ring,
// about a second ahead of the play position.
class StreamPlayer final : public Player {
 public:
  struct Sizes {
    std::size_t headFrames = 44100;   // kept from the start
    std::size_t aheadFrames = 44100;  // decoded ahead of the play position, at most
    std::size_t chunkFrames = 2048;   // decoded per Refill
    // Decode the head only once the player is first played, for a sound not wanted at
    // start: until then it costs no memory. That first play waits a few milliseconds.
    bool headOnFirstPlay = false;
  };

  // Paused at position 0. Decodes nothing yet; all its memory is taken here.
  static std::unique_ptr<StreamPlayer> Create(std::unique_ptr<SampleSource> source, Sizes sizes);

  // Game thread. Each takes effect at once for IsPlaying; the device follows from its next
  // block on (a rewind of a playing player restarts it there).
  bool IsPlaying() const override;
  void Rewind() override;
  void Play() override;
  void Pause() override;

  // Device thread: while playing, adds the next frames to `mix` (two values a frame) and
  // moves on; at the end of the stream the player stops. Frames not decoded yet are
  // skipped over in `mix` but not in the stream: the player waits for them.
  void MixInto(std::span<std::int32_t> mix);

  // Decoder thread: decodes the head (once played, if the sizes say so), or one chunk
  // ahead when there is room. True when there may be more to do at once.
  bool Refill();

  // Called on the game thread when the player needs the decoder (on play and rewind).
  // Set before the game thread first uses the player.
  void SetWake(std::function<void()> wake) { wake_ = std::move(wake); }

  // Any thread. Empty unless decoding failed: then what went wrong.
  std::string Error() const;
  bool Failed() const { return failed_.load(std::memory_order_acquire); }
  // Frames the device had to wait for because the decoder was late.
  std::uint64_t LateFrames() const { return lateFrames_.load(std::memory_order_relaxed); }

 private:
  StreamPlayer(std::unique_ptr<SampleSource> source, Sizes sizes, std::size_t headCapacity,
               std::size_t ringSlots);
  bool DecodeHead();
  bool RestartSource();
  void Fail(std::string what);
  void StartRun(std::uint64_t run);
  void DropChunksBefore(std::uint64_t run);
  void EndRun();
  void Wake() const;

  // The play state, one word so that every change is one atomic step: whether it plays,
  // whether it has played to its end, and the run, counted up by every rewind.
  static constexpr std::uint64_t playingBit = 1;
  static constexpr std::uint64_t endedBit = 2;
  static constexpr std::uint64_t runStep = 4;
  static std::uint64_t RunOf(std::uint64_t state) { return state / runStep; }
  static constexpr std::uint64_t unknownEnd = UINT64_MAX;
  static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

  const Sizes sizes_;
  std::function<void()> wake_;

  // Shared between the threads.
  std::atomic<std::uint64_t> state_{0};
  const std::unique_ptr<std::int16_t[]> head_;  // frames [0, headLength_), once headReady_
  const std::size_t headCapacity_;
  std::size_t headLength_ = 0;
  std::atomic<bool> headReady_{false};
  FrameRing ring_;                  // frames from headLength_ on, each chunk tagged with its run
  std::atomic<std::uint64_t> end_;  // unknownEnd until the length is known
  std::atomic<bool> failed_{false};
  std::string error_;  // written once, before failed_
  std::atomic<std::uint64_t> lateFrames_{0};

  // Device thread only.
  std::uint64_t position_ = 0;  // frames played in this run
  std::uint64_t run_ = 0;       // the run being played
  std::size_t taken_ = 0;       // frames played from the ring's oldest chunk

  // Decoder thread only.
  std::unique_ptr<SampleSource> source_;
  bool headDone_ = false;
  std::uint64_t decodedRun_ = 0;  // the run the chunks being decoded belong to
  std::uint64_t nextFrame_ = 0;   // the stream position the source reads next
  std::vector<std::int16_t> scratch_;
};

}  // namespace kolvex
