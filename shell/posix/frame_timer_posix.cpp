#include <time.h>

#include <cerrno>

#include "shell/frame_timer.h"

namespace kolvex {

// nanosleep needs nothing kept between waits.
struct FrameTimer::Platform {};

FrameTimer::FrameTimer() = default;
FrameTimer::~FrameTimer() = default;

// nanosleep keeps to tens of microseconds here; it ends early only on a signal.
void FrameTimer::Wait(std::int64_t nanoseconds) {
  const timespec span{static_cast<time_t>(nanoseconds / nanosecondsPerSecond),
                      static_cast<long>(nanoseconds % nanosecondsPerSecond)};
  nanosleep(&span, nullptr);
}

}  // namespace kolvex
