#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "shell/audio/sample_rate.h"
#include "shell/audio/sample_source.h"

namespace kolvex::testing {

// Frames 1, 2, 3, ... on the left and their negatives on the right, so that every frame
// tells where in the stream it came from, and silence (0) is never part of a stream.
// Tells its length up front, as an MP3 stream does, unless asked not to.
class RampSource : public SampleSource {
 public:
  explicit RampSource(uint64_t frames, bool tellsLength = true)
      : frames_(frames), tellsLength_(tellsLength) {}
  static int16_t Value(uint64_t frame) { return static_cast<int16_t>(frame % 30000 + 1); }

  int SampleRate() const override { return sampleRate; }
  int64_t Frames() const override { return tellsLength_ ? int64_t(frames_) : -1; }
  size_t Read(std::span<int16_t> out) override {
    const size_t n = std::min<uint64_t>(out.size() / 2, frames_ - at_);
    for (size_t i = 0; i < n; ++i) {
      out[2 * i] = Value(at_ + i);
      out[2 * i + 1] = static_cast<int16_t>(-Value(at_ + i));
    }
    at_ += n;
    return n;
  }
  bool Restart() override {
    at_ = 0;
    return true;
  }
  std::string Error() const override { return {}; }

 private:
  uint64_t frames_;
  bool tellsLength_;
  uint64_t at_ = 0;
};

// The same value in every sample.
class ConstantSource : public SampleSource {
 public:
  ConstantSource(int16_t value, uint64_t frames) : value_(value), frames_(frames) {}
  int SampleRate() const override { return sampleRate; }
  size_t Read(std::span<int16_t> out) override {
    const size_t n = std::min<uint64_t>(out.size() / 2, frames_ - at_);
    std::fill_n(out.begin(), n * 2, value_);
    at_ += n;
    return n;
  }
  bool Restart() override {
    at_ = 0;
    return true;
  }
  std::string Error() const override { return {}; }

 private:
  int16_t value_;
  uint64_t frames_;
  uint64_t at_ = 0;
};

// A ramp that fails after `good` frames, as a decoder meeting a damaged frame would.
class FailingSource : public RampSource {
 public:
  FailingSource(uint64_t frames, uint64_t good) : RampSource(frames), good_(good) {}
  size_t Read(std::span<int16_t> out) override {
    ++reads_;
    const size_t n = RampSource::Read(out.first(std::min<size_t>(out.size(), (good_ - read_) * 2)));
    read_ += n;
    if (read_ == good_) error_ = "bad frame";
    return n;
  }
  std::string Error() const override { return error_; }
  // Calls of Read so far, failed ones included.
  int Reads() const { return reads_; }

 private:
  uint64_t good_;
  uint64_t read_ = 0;
  int reads_ = 0;
  std::string error_;
};

// A ramp whose next read, once asked to, waits until released: a decoder stuck in the
// middle of a chunk.
class StuckSource : public RampSource {
 public:
  using RampSource::RampSource;
  void StickNextRead() {
    std::lock_guard lock(mutex_);
    stick_ = true;
  }
  size_t Read(std::span<int16_t> out) override {
    std::unique_lock lock(mutex_);
    if (stick_) {
      stick_ = false;
      stuck_ = true;
      changed_.notify_all();
      changed_.wait(lock, [this] { return released_; });
    }
    return RampSource::Read(out);
  }
  // Waits until a read is stuck; false after `seconds` without one.
  bool WaitUntilStuck(int seconds) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::seconds(seconds), [this] { return stuck_; });
  }
  void Release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stick_ = false;
  bool stuck_ = false;
  bool released_ = false;
};

}  // namespace kolvex::testing
