// Windows' Sleep and SDL_Delay keep whole milliseconds at best, and the C++ library's sleep
// returns at once for less than one, which made the loop present frames with no tick due.
// A high-resolution waitable timer (Windows 10 1803 and later) keeps to well under a
// millisecond; older systems get an ordinary one, which SDL's 1 ms timer resolution
// (timeBeginPeriod) keeps to about a millisecond, late rather than early.
#include <windows.h>

#include <memory>

#include "shell/frame_timer.h"

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

namespace kolvex {

struct FrameTimer::Platform {
  HANDLE timer = nullptr;
};

FrameTimer::FrameTimer() : platform_(std::make_unique<Platform>()) {
  HANDLE& timer = platform_->timer;
  timer = CreateWaitableTimerExW(nullptr, nullptr, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION,
                                 TIMER_ALL_ACCESS);
  if (timer == nullptr) timer = CreateWaitableTimerExW(nullptr, nullptr, 0, TIMER_ALL_ACCESS);
}

FrameTimer::~FrameTimer() {
  if (platform_->timer != nullptr) CloseHandle(platform_->timer);
}

void FrameTimer::Wait(std::int64_t nanoseconds) {
  // Due times are in 100 ns units, negative for "from now"; rounded up, never to zero.
  LARGE_INTEGER due;
  due.QuadPart = -((nanoseconds + 99) / 100);
  const HANDLE timer = platform_->timer;
  if (timer != nullptr && SetWaitableTimer(timer, &due, 0, nullptr, nullptr, FALSE)) {
    WaitForSingleObject(timer, INFINITE);
  } else {
    // No timer at all: whole milliseconds, rounded up so that the wait is never zero.
    Sleep(static_cast<DWORD>((nanoseconds + 999'999) / 1'000'000));
  }
}

}  // namespace kolvex
