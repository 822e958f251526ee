#include "shell/player_stream.h"

#include <algorithm>

namespace kolvex {

StreamPlayer::StreamPlayer(std::unique_ptr<SampleSource> source, Sizes sizes)
    : sizes_(sizes), source_(std::move(source)) {}

std::unique_ptr<StreamPlayer> StreamPlayer::Create(std::unique_ptr<SampleSource> source,
                                                   Sizes sizes) {
  sizes.headFrames = std::max<size_t>(sizes.headFrames, 1);
  sizes.aheadFrames = std::max<size_t>(sizes.aheadFrames, 1);
  sizes.chunkFrames = std::clamp<size_t>(sizes.chunkFrames, 1, sizes.aheadFrames);
  std::unique_ptr<StreamPlayer> player(new StreamPlayer(std::move(source), sizes));
  // A length known up front ends play on its last frame; otherwise the end shows when
  // the decoder meets it, a chunk or more ahead of play.
  if (const int64_t frames = player->source_->Frames(); frames >= 0) {
    player->endKnown_ = true;
    player->end_ = static_cast<uint64_t>(frames);
  }
  return player;
}

// The decoder's first job for a player. Until it is done the player plays nothing and
// stays where it is, like a player whose decoder is late.
bool StreamPlayer::DecodeHead() {
  std::vector<int16_t> head(sizes_.headFrames * 2);
  const size_t got = source_->Read(head);
  head.resize(got * 2);
  head.shrink_to_fit();
  std::vector<int16_t> ahead;
  if (got == sizes_.headFrames) {
    ahead.resize(sizes_.aheadFrames * 2);
    scratch_.resize(sizes_.chunkFrames * 2);
  }
  // Done either way: a source that failed here is never read again.
  headDecoded_ = true;
  std::lock_guard lock(mutex_);
  if (std::string failure = source_->Error(); !failure.empty()) {
    error_ = std::move(failure);
    failed_ = true;
    return false;
  }
  head_.swap(head);
  ahead_.swap(ahead);
  headLength_ = got;
  aheadStart_ = aheadEnd_ = got;
  sourceGeneration_ = generation_;
  if (got < sizes_.headFrames) {
    // All of it fits in the head: nothing is ever decoded again.
    end_ = endKnown_ ? std::min<uint64_t>(end_, got) : got;
    endKnown_ = true;
  }
  return got == sizes_.headFrames;
}

bool StreamPlayer::IsPlaying() const {
  std::lock_guard lock(mutex_);
  return playing_;
}

void StreamPlayer::Rewind() {
  bool dropped = false;
  {
    std::lock_guard lock(mutex_);
    position_ = 0;
    // Frames ahead that follow the head directly stay good; once play has moved past
    // them, the decoder must start over from the head's end.
    if (aheadStart_ != headLength_) {
      aheadStart_ = aheadEnd_ = headLength_;
      ++generation_;
      dropped = true;
    }
  }
  if (dropped && wake_) wake_();
}

void StreamPlayer::Play() {
  {
    std::lock_guard lock(mutex_);
    if (endKnown_ && position_ >= end_) return;
    playing_ = true;
  }
  // Frames ahead are only decoded for a playing player.
  if (wake_) wake_();
}

void StreamPlayer::Pause() {
  std::lock_guard lock(mutex_);
  playing_ = false;
}

void StreamPlayer::MixInto(std::span<int32_t> mix) {
  std::lock_guard lock(mutex_);
  if (!playing_) return;
  const size_t frames = mix.size() / 2;
  size_t done = 0;
  while (done < frames && !(endKnown_ && position_ >= end_)) {
    const int16_t* from = nullptr;
    size_t n = frames - done;
    if (position_ < headLength_) {
      from = head_.data() + position_ * 2;
      n = std::min<uint64_t>(n, headLength_ - position_);
    } else if (position_ >= aheadStart_ && position_ < aheadEnd_) {
      const size_t at = position_ % sizes_.aheadFrames;
      from = ahead_.data() + at * 2;
      n = std::min<uint64_t>({n, aheadEnd_ - position_, sizes_.aheadFrames - at});
    } else {
      lateFrames_ += frames - done;
      break;
    }
    int32_t* to = mix.data() + done * 2;
    for (size_t i = 0; i < n * 2; ++i) to[i] += from[i];
    position_ += n;
    done += n;
  }
  // What has been played is no longer needed ahead.
  aheadStart_ = std::max(aheadStart_, std::min(position_, aheadEnd_));
  if (endKnown_ && position_ >= end_) playing_ = false;
}

// Brings the source to the head's end after the frames ahead were dropped: back to the
// start, then through the head once more. That costs a few milliseconds of decoding and
// gives exactly the frames of the first run, which a seek past a resampler would not.
bool StreamPlayer::Restart(uint64_t generation) {
  bool ok = source_->Restart();
  for (uint64_t skipped = 0; ok && skipped < headLength_;) {
    const size_t want = std::min<uint64_t>(sizes_.chunkFrames, headLength_ - skipped);
    const size_t got = source_->Read(std::span(scratch_).first(want * 2));
    skipped += got;
    ok = got == want;
  }
  if (ok) sourceGeneration_ = generation;
  return ok;
}

bool StreamPlayer::Refill() {
  std::lock_guard decodeLock(decodeMutex_);
  if (!headDecoded_) return DecodeHead();
  uint64_t generation = 0;
  size_t want = 0;
  {
    std::lock_guard lock(mutex_);
    // A paused player needs no more than it has: from the start its head plays while
    // the decoder catches up, and where it stopped the frames ahead are still there.
    if (!playing_ || !error_.empty() || (endKnown_ && aheadEnd_ >= end_)) return false;
    const uint64_t room = sizes_.aheadFrames - (aheadEnd_ - aheadStart_);
    const uint64_t left = endKnown_ ? end_ - aheadEnd_ : UINT64_MAX;
    want = std::min<uint64_t>(sizes_.chunkFrames, left);
    if (room < want) return false;
    generation = generation_;
  }

  size_t got = 0;
  bool ok = generation == sourceGeneration_ || Restart(generation);
  if (ok) {
    got = source_->Read(std::span(scratch_).first(want * 2));
    ok = source_->Error().empty();
  }

  std::lock_guard lock(mutex_);
  if (!ok) {
    // The frames read before the error still play; nothing after them is decoded.
    error_ = source_->Error();
    if (error_.empty()) error_ = "the stream is shorter than before";
    failed_ = true;
  }
  // A rewind dropped the frames ahead while this chunk was decoding: it belongs to the
  // old run. The next call starts over.
  if (generation != generation_) return ok;
  for (size_t i = 0; i < got; ++i) {
    const size_t at = (aheadEnd_ + i) % sizes_.aheadFrames;
    ahead_[at * 2] = scratch_[i * 2];
    ahead_[at * 2 + 1] = scratch_[i * 2 + 1];
  }
  aheadEnd_ += got;
  if (!ok) return false;
  if (got < want) {
    // Shorter than announced, or the first sight of the end.
    endKnown_ = true;
    end_ = aheadEnd_;
    if (position_ >= end_) playing_ = false;
  }
  return got == want;
}

std::string StreamPlayer::Error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

uint64_t StreamPlayer::LateFrames() const {
  std::lock_guard lock(mutex_);
  return lateFrames_;
}

}  // namespace kolvex
