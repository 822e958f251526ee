#include "shell/loop.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "draw/canvas.h"
#include "flow/services.h"
#include "rules/game.h"
#include "shell/keyboard.h"
#include "shell/present.h"
#include "shell/sound_setup.h"
#include "shell/tick_clock.h"

namespace kolvex {

namespace {

struct Events {
  bool close = false;
  bool resized = false;
};

Events takeEvents() {
  Events seen;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT) {
      seen.close = true;
    } else if (event.type == SDL_WINDOWEVENT) {
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) seen.close = true;
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) seen.resized = true;
    }
  }
  return seen;
}

// The window surface gives no vsync, so frames keep time by sleeping. SDL_Delay sleeps
// whole milliseconds; the remainder goes to a nanosecond sleep, which is exact on Linux
// and at worst a little late elsewhere (a late tick is still counted on time). Never a
// busy wait.
void sleepUntil(Clock& clock, Instant deadline) {
  constexpr std::int64_t millisecond = nanosecondsPerSecond / 1000;
  Instant now = clock.Now();
  if (deadline - now > millisecond) {
    SDL_Delay(static_cast<Uint32>((deadline - now) / millisecond - 1));
    now = clock.Now();
  }
  if (deadline > now) std::this_thread::sleep_for(std::chrono::nanoseconds(deadline - now));
}

// SDL's message for a failed call; never empty, since an empty error would read as a close.
std::string sdlError(const char* call) {
  const std::string message = SDL_GetError();
  return message.empty() ? std::string(call) + " failed" : message;
}

}  // namespace

std::optional<std::string> runLoop(Game& game, Services& services, SDL_Window* window) {
  // Static: 320 KB is more than a stack frame should hold, and there is one loop.
  static Canvas canvas;
  Presenter presenter;
  TickClock ticks;
  SDL_Surface* surface = nullptr;
  bool shown = false;
  bool lastUpdateFailed = false;

  for (;;) {
    const Events events = takeEvents();
    if (events.close) return std::nullopt;
    if (events.resized) surface = nullptr;
    if (std::string error = audioDeviceError(); !error.empty()) return error;

    const Keys keys = sampleKeyboard();
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(window, &windowW, &windowH);
    const auto [logicalW, logicalH] = game.Layout(windowW, windowH);

    const TickDecision due = decideTicks(ticks, services.clock.Now());
    ticks = due.clock;
    for (int i = 0; i < due.ticks; ++i) game.Update(keys, services);
    game.Draw(canvas);

    if (surface == nullptr) {
      surface = SDL_GetWindowSurface(window);
      if (surface == nullptr) return sdlError("SDL_GetWindowSurface");
    }
    if (!presenter.Present(canvas.Pixels(), std::min(logicalW, Canvas::width),
                           std::min(logicalH, Canvas::height), Canvas::width, surface)) {
      return sdlError("Presenting the frame");
    }
    if (!shown) {
      SDL_ShowWindow(window);
      shown = true;
    }
    if (SDL_UpdateWindowSurface(window) != 0) {
      // Usually a size change not yet reported: take a fresh surface next frame, but
      // twice in a row is a real failure.
      if (lastUpdateFailed) return sdlError("SDL_UpdateWindowSurface");
      lastUpdateFailed = true;
      surface = nullptr;
    } else {
      lastUpdateFailed = false;
    }

    sleepUntil(services.clock, nextTickAt(ticks));
  }
}

}  // namespace kolvex
