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
#include "shell/display_servers.h"
#include "shell/frame_timer.h"
#include "shell/keyboard.h"
#include "shell/window.h"

namespace kolvex {

namespace {

struct Events {
  bool close = false;
  bool presentationStale = false;  // the window's size changed or the renderer's device reset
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
      if (event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) seen.presentationStale = true;
    } else if (event.type == SDL_RENDER_DEVICE_RESET) {
      seen.presentationStale = true;
    }
  }
  return seen;
}

}  // namespace

Result<void> runLoop(Game& game, Services& services, GameWindow& window, RunCheck check) {
  // Static: 320 KB is more than a stack frame should hold, and there is one loop.
  static Canvas canvas;
  TickClock ticks;
  FrameTimer timer;
  Controllers controllers;
  bool shown = false;

  for (;;) {
    const Events events = takeEvents(controllers);
    if (events.close) {
      // Some drivers (Wayland) report their compositor's end as a request to quit.
      if (displayLost(window.driver->loss, window.window)) {
        return Failure{std::string(displayLostMessage)};
      }
      return {};
    }
    if (events.presentationStale) window.presenter->Forget();
    if (Result<void> checked = check(); !checked.Ok()) return checked;

    const Keys keys = either(sampleKeyboard(), controllers.Sample());
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(window.window, &windowW, &windowH);
    const auto [logicalW, logicalH] = game.Layout(windowW, windowH);

    const TickDecision due = decideTicks(ticks, services.clock.Now());
    ticks = due.clock;
    for (int i = 0; i < due.ticks; ++i) game.Update(keys, services);
    game.Draw(canvas);

    const Frame frame{canvas.Pixels(), std::min(logicalW, screenWidth),
                      std::min(logicalH, screenHeight), screenWidth};
    if (const Result<void> shownFrame = showFrame(window, frame); !shownFrame.Ok()) {
      return shownFrame;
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
