#pragma once

// Threads: one producer (the decoder thread) and one consumer (the device thread). Each
// side moves only its own counter and reads the other's; the slots between them belong
// to one side at a time, so neither ever locks, waits or allocates.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace kolvex {

// Decoded frames on their way from the decoder to the device: a single-producer,
// single-consumer ring of chunks, made whole before either thread uses it.
class FrameRing {
 public:
  struct Chunk {
    std::uint64_t run = 0;  // which run of the stream it was decoded for
    std::size_t frames = 0;
    std::int16_t* samples = nullptr;  // room for ChunkFrames() frames, two samples each
  };

  // No slots at all makes a ring that is always full and always empty.
  FrameRing(std::size_t slots, std::size_t chunkFrames);
  FrameRing(const FrameRing&) = delete;
  FrameRing& operator=(const FrameRing&) = delete;

  std::size_t Slots() const { return slots_.size(); }
  std::size_t ChunkFrames() const { return chunkFrames_; }

  // Producer: the slot to fill next, or null while every slot is the consumer's.
  Chunk* Free();
  // Producer: hands the slot Free() gave to the consumer.
  void Publish();

  // Consumer: the oldest chunk handed over, or null while there is none.
  const Chunk* Oldest() const;
  // Consumer: gives the oldest chunk's slot back to the producer.
  void Release();

 private:
  static_assert(std::atomic<std::uint64_t>::is_always_lock_free);

  std::size_t chunkFrames_;
  std::unique_ptr<std::int16_t[]> samples_;
  std::vector<Chunk> slots_;
  // Chunks published and released so far; slot i % size holds chunk i. On lines of their
  // own, so the two threads do not share a cache line for every count.
  alignas(64) std::atomic<std::uint64_t> published_{0};
  alignas(64) std::atomic<std::uint64_t> released_{0};
};

}  // namespace kolvex
