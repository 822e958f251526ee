#include "shell/audio/stream_player.h"

#include <algorithm>

namespace kolvex {

StreamPlayer::StreamPlayer(std::unique_ptr<SampleSource> source, Sizes sizes,
                           std::size_t headCapacity, std::size_t ringSlots)
    : sizes_(sizes),
      // Left unwritten until decoded: a short sound's unused head never becomes resident.
      head_(std::make_unique_for_overwrite<std::int16_t[]>(headCapacity * 2)),
      headCapacity_(headCapacity),
      ring_(ringSlots, sizes.chunkFrames),
      end_(unknownEnd),
      source_(std::move(source)),
      scratch_(ringSlots > 0 ? sizes.chunkFrames * 2 : 0) {}

std::unique_ptr<StreamPlayer> StreamPlayer::Create(std::unique_ptr<SampleSource> source,
                                                   Sizes sizes) {
  sizes.headFrames = std::max<std::size_t>(sizes.headFrames, 1);
  sizes.aheadFrames = std::max<std::size_t>(sizes.aheadFrames, 1);
  sizes.chunkFrames = std::clamp<std::size_t>(sizes.chunkFrames, 1, sizes.aheadFrames);
  // A length known up front ends play on its last frame, and a stream that fits in the
  // head needs no ring; otherwise the end shows when the decoder meets it.
  const std::int64_t frames = source->Frames();
  const bool fitsInHead = frames >= 0 && static_cast<std::uint64_t>(frames) <= sizes.headFrames;
  const std::size_t head = fitsInHead ? static_cast<std::size_t>(frames) : sizes.headFrames;
  const std::size_t slots =
      fitsInHead ? 0 : (sizes.aheadFrames + sizes.chunkFrames - 1) / sizes.chunkFrames;
  std::unique_ptr<StreamPlayer> player(new StreamPlayer(std::move(source), sizes, head, slots));
  if (frames >= 0) player->end_.store(static_cast<std::uint64_t>(frames));
  return player;
}

void StreamPlayer::Wake() const {
  if (wake_) wake_();
}

// Game thread.

bool StreamPlayer::IsPlaying() const {
  return (state_.load(std::memory_order_acquire) & playingBit) != 0;
}

void StreamPlayer::Rewind() {
  // A new run, from the start; a finished player is no longer finished, only moved.
  std::uint64_t state = state_.load(std::memory_order_relaxed);
  while (!state_.compare_exchange_weak(state, (state & ~endedBit) + runStep,
                                       std::memory_order_acq_rel, std::memory_order_relaxed)) {
  }
  Wake();
}

void StreamPlayer::Play() {
  std::uint64_t state = state_.load(std::memory_order_relaxed);
  do {
    // Played to its end: only a rewind brings it back.
    if ((state & endedBit) != 0) return;
  } while (!state_.compare_exchange_weak(state, state | playingBit, std::memory_order_acq_rel,
                                         std::memory_order_relaxed));
  // Frames ahead are only decoded for a playing player.
  Wake();
}

void StreamPlayer::Pause() {
  state_.fetch_and(~playingBit, std::memory_order_acq_rel);
}

// Device thread.

void StreamPlayer::StartRun(std::uint64_t run) {
  run_ = run;
  position_ = 0;
  taken_ = 0;
}

// Chunks of earlier runs are of no use any more; their slots go back to the decoder.
void StreamPlayer::DropChunksBefore(std::uint64_t run) {
  for (const FrameRing::Chunk* chunk = ring_.Oldest(); chunk != nullptr && chunk->run < run;
       chunk = ring_.Oldest()) {
    ring_.Release();
  }
}

// Stops the run that reached its end, unless a rewind has begun another meanwhile.
void StreamPlayer::EndRun() {
  std::uint64_t state = state_.load(std::memory_order_acquire);
  while (RunOf(state) == run_ &&
         !state_.compare_exchange_weak(state, (state & ~playingBit) | endedBit,
                                       std::memory_order_acq_rel, std::memory_order_acquire)) {
  }
}

void StreamPlayer::MixInto(std::span<std::int32_t> mix) {
  const std::uint64_t state = state_.load(std::memory_order_acquire);
  if (RunOf(state) != run_) StartRun(RunOf(state));
  DropChunksBefore(run_);
  if ((state & playingBit) == 0) return;

  const std::size_t frames = mix.size() / 2;
  // Until the head is there the player stays where it is, like one whose decoder is late.
  if (!headReady_.load(std::memory_order_acquire)) {
    lateFrames_.fetch_add(frames, std::memory_order_relaxed);
    return;
  }
  std::size_t done = 0;
  const auto add = [&](const std::int16_t* from, std::size_t n) {
    std::int32_t* to = mix.data() + done * 2;
    for (std::size_t i = 0; i < n * 2; ++i) to[i] += from[i];
    position_ += n;
    done += n;
  };
  while (done < frames && position_ < end_.load(std::memory_order_acquire)) {
    const std::size_t wanted = frames - done;
    if (position_ < headLength_) {
      add(head_.get() + position_ * 2, std::min<std::uint64_t>(wanted, headLength_ - position_));
      continue;
    }
    // The ring holds this run's frames in order; a chunk of a later run means this run
    // has no more to give before the next block begins that one.
    const FrameRing::Chunk* chunk = ring_.Oldest();
    if (chunk == nullptr || chunk->run != run_) {
      if (position_ < end_.load(std::memory_order_acquire)) {
        lateFrames_.fetch_add(wanted, std::memory_order_relaxed);
      }
      break;
    }
    const std::size_t n = std::min(wanted, chunk->frames - taken_);
    add(chunk->samples + taken_ * 2, n);
    // Only once its frames are read does the slot go back to the decoder.
    taken_ += n;
    if (taken_ == chunk->frames) {
      ring_.Release();
      taken_ = 0;
    }
  }
  if (position_ >= end_.load(std::memory_order_acquire)) EndRun();
}

// Decoder thread.

void StreamPlayer::Fail(std::string what) {
  error_ = std::move(what);
  failed_.store(true, std::memory_order_release);
}

// The decoder's first job for a player. Until it is done the player plays nothing and
// stays where it is.
bool StreamPlayer::DecodeHead() {
  // Done either way: a source that failed here is never read again.
  headDone_ = true;
  const std::size_t got = source_->Read({head_.get(), headCapacity_ * 2});
  if (std::string failure = source_->Error(); !failure.empty()) {
    Fail(std::move(failure));
    return false;
  }
  headLength_ = got;
  nextFrame_ = got;
  // All of it fits in the head: nothing is ever decoded again.
  if (got < headCapacity_ || ring_.Slots() == 0) {
    end_.store(std::min<std::uint64_t>(end_.load(std::memory_order_relaxed), got),
               std::memory_order_release);
  }
  headReady_.store(true, std::memory_order_release);
  return got == headCapacity_ && ring_.Slots() > 0;
}

// Brings the source to the head's end for a new run: back to the start, then through the
// head once more. That costs a few milliseconds of decoding and gives exactly the frames
// of the first run, which a seek past a resampler would not.
bool StreamPlayer::RestartSource() {
  bool ok = source_->Restart();
  for (std::uint64_t skipped = 0; ok && skipped < headLength_;) {
    const std::size_t want = std::min<std::uint64_t>(sizes_.chunkFrames, headLength_ - skipped);
    const std::size_t got = source_->Read(std::span(scratch_).first(want * 2));
    skipped += got;
    ok = got == want;
  }
  if (!ok) {
    const std::string failure = source_->Error();
    Fail(failure.empty() ? "the stream is shorter than before" : failure);
  }
  nextFrame_ = headLength_;
  return ok;
}

bool StreamPlayer::Refill() {
  if (Failed()) return false;
  const std::uint64_t state = state_.load(std::memory_order_acquire);
  if (!headDone_) {
    if (sizes_.headOnFirstPlay && (state & playingBit) == 0) return false;
    return DecodeHead();
  }
  // A paused player needs no more than it has: from the start its head plays while the
  // decoder catches up, and where it stopped the frames ahead are still there.
  if ((state & playingBit) == 0) return false;
  const std::uint64_t run = RunOf(state);
  if (run != decodedRun_) {
    // A source already at the head's end serves any run; one past it starts over.
    if (nextFrame_ != headLength_ && !RestartSource()) return false;
    decodedRun_ = run;
  }
  const std::uint64_t end = end_.load(std::memory_order_relaxed);
  if (nextFrame_ >= end) return false;
  FrameRing::Chunk* chunk = ring_.Free();
  if (chunk == nullptr) return false;

  const std::size_t want = std::min<std::uint64_t>(ring_.ChunkFrames(), end - nextFrame_);
  const std::size_t got = source_->Read({chunk->samples, want * 2});
  std::string failure = source_->Error();
  if (got > 0) {
    // The frames read before an error still play.
    chunk->run = decodedRun_;
    chunk->frames = got;
    ring_.Publish();
    nextFrame_ += got;
  }
  if (!failure.empty()) {
    Fail(std::move(failure));
    return false;
  }
  if (got < want) {
    // Shorter than announced, or the first sight of the end.
    end_.store(nextFrame_, std::memory_order_release);
    return false;
  }
  return true;
}

std::string StreamPlayer::Error() const {
  return Failed() ? error_ : std::string();
}

}  // namespace kolvex
