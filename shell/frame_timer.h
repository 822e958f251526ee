#pragma once

#include <memory>

#include "seams/clock.h"

namespace kolvex {

// Sleeps the game thread until an instant of the run's clock, with the platform's most
// precise timer. The presentation waits for no vsync, so this is what paces the frames: a
// wait that ends early is waited again, never spun, so no frame starts before its tick.
class FrameTimer {
 public:
  FrameTimer();
  ~FrameTimer();
  FrameTimer(const FrameTimer&) = delete;
  FrameTimer& operator=(const FrameTimer&) = delete;

  // Returns once clock.Now() has reached deadline (at once if it has already).
  void SleepUntil(Clock& clock, Instant deadline);

 private:
  // One wait of about `nanoseconds`; may end early, as on a signal.
  void Wait(std::int64_t nanoseconds);

  // What the platform's timer keeps between waits (shell/win32/, shell/posix/).
  struct Platform;
  std::unique_ptr<Platform> platform_;
};

}  // namespace kolvex
