/*
 * Hands chunks between two threads through two counters that only grow, their difference being the
 * slots the consumer holds: Free, fill, Publish on one side, Oldest, read, Release on the other.
 */
#include "shell/audio/frame_ring.h"

namespace kolvex {

FrameRing::FrameRing(std::size_t slots, std::size_t chunkFrames)
    : chunkFrames_(chunkFrames),
      // Left unwritten: the pages of a ring that never fills never become resident.
      samples_(std::make_unique_for_overwrite<std::int16_t[]>(slots * chunkFrames * 2)),
      slots_(slots) {
  for (std::size_t i = 0; i < slots; ++i) slots_[i].samples = samples_.get() + i * chunkFrames * 2;
}

FrameRing::Chunk* FrameRing::Free() {
  const std::uint64_t published = published_.load(std::memory_order_relaxed);
  const std::uint64_t released = released_.load(std::memory_order_acquire);
  // With 4 slots, 6 published and 2 released is full; one more release lets chunk 6 into slot 2.
  // With no slots, this returns before the modulo by zero.
  if (published - released == slots_.size()) return nullptr;
  return &slots_[published % slots_.size()];
}

void FrameRing::Publish() {
  published_.store(published_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

const FrameRing::Chunk* FrameRing::Oldest() const {
  const std::uint64_t released = released_.load(std::memory_order_relaxed);
  if (released == published_.load(std::memory_order_acquire)) return nullptr;
  return &slots_[released % slots_.size()];
}

void FrameRing::Release() {
  released_.store(released_.load(std::memory_order_relaxed) + 1, std::memory_order_release);
}

}  // namespace kolvex
