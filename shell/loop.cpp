#include "shell/loop.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "draw/canvas.h"
#include "portable/key_bits.h"
#include "portable/tick_clock.h"
#include "rules/game.h"
#include "seams/services.h"
#include "shell/controllers.h"
#include "shell/frame_timer.h"
#include "shell/keyboard.h"
#include "shell/present.h"

namespace kolvex {

namespace {

struct Events {
  bool close = false;
  bool resized = false;
};

Events takeEvents(Controllers& controllers) {
  Events seen;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    controllers.Take(event);
    if (event.type == SDL_QUIT) {
      seen.close = true;
    } else if (event.type == SDL_WINDOWEVENT) {
      if (event.window.event == SDL_WINDOWEVENT_CLOSE) seen.close = true;
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) seen.resized = true;
    }
  }
  return seen;
}

// What failed, with SDL's words for why when it has any.
Failure sdlFailure(const char* what) {
  const std::string why = SDL_GetError();
  return Failure{why.empty() ? std::string(what) : std::string(what) + ": " + why};
}

}  // namespace

Result<void> runLoop(Game& game, Services& services, SDL_Window* window, RunCheck check) {
  // Static: 320 KB is more than a stack frame should hold, and there is one loop.
  static Canvas canvas;
  Presenter presenter;
  TickClock ticks;
  FrameTimer timer;
  SDL_Surface* surface = nullptr;
  Controllers controllers;
  bool shown = false;
  bool lastUpdateFailed = false;

  for (;;) {
    const Events events = takeEvents(controllers);
    if (events.close) return {};
    if (events.resized) surface = nullptr;
    if (Result<void> checked = check(); !checked.Ok()) return checked;

    const Keys keys = either(sampleKeyboard(), controllers.Sample());
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(window, &windowW, &windowH);
    const auto [logicalW, logicalH] = game.Layout(windowW, windowH);

    const TickDecision due = decideTicks(ticks, services.clock.Now());
    ticks = due.clock;
    for (int i = 0; i < due.ticks; ++i) game.Update(keys, services);
    game.Draw(canvas);

    if (surface == nullptr) {
      surface = SDL_GetWindowSurface(window);
      if (surface == nullptr) return sdlFailure("Failed to get the window surface");
    }
    if (const Result<void> presented =
            presenter.Present(canvas.Pixels(), std::min(logicalW, screenWidth),
                              std::min(logicalH, screenHeight), screenWidth, surface);
        !presented.Ok()) {
      return Failure{"Failed to present the frame: " + presented.Error()};
    }
    if (!shown) SDL_ShowWindow(window);
    if (SDL_UpdateWindowSurface(window) != 0) {
      // Usually a size change not yet reported: take a fresh surface next frame, but
      // twice in a row is a real failure.
      if (lastUpdateFailed) return sdlFailure("Failed to update the window");
      lastUpdateFailed = true;
      surface = nullptr;
    } else {
      lastUpdateFailed = false;
    }
    if (!shown) {
      // Looking for controllers takes SDL a while; the first frame does not wait for it.
      controllers.Start();
      shown = true;
    }

    timer.SleepUntil(services.clock, nextTickAt(ticks));
  }
}

}  // namespace kolvex
