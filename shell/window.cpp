#include "shell/window.h"

#include <SDL.h>

#include <algorithm>
#include <string>
#include <utility>

#include "shell/display_servers.h"
#include "shell/gl_free_window.h"
#include "shell/window_scale.h"

namespace kolvex {

Rect placeWindow(const Rect& freeArea, int w, int h) {
  return {freeArea.x + (freeArea.w - w) / 2, freeArea.y + std::max(0, (freeArea.h - h) / 3), w, h};
}

namespace {

// The display holding (x, y), or the first one.
int displayAt(int x, int y) {
  const SDL_Point point{x, y};
  const int count = SDL_GetNumVideoDisplays();
  for (int i = 0; i < count; ++i) {
    SDL_Rect bounds;
    if (SDL_GetDisplayBounds(i, &bounds) == 0 && SDL_PointInRect(&point, &bounds)) return i;
  }
  return 0;
}

Result<GameWindow> openOnRunningDriver(const VideoDriver& driver) {
  int mouseX = 0, mouseY = 0;
  SDL_GetGlobalMouseState(&mouseX, &mouseY);
  const int display = displayAt(mouseX, mouseY);
  const double wanted = usableScale(desktopScale(driver.scale, mouseX, mouseY));

  SDL_Rect area{};
  const bool known =
      SDL_GetDisplayUsableBounds(display, &area) == 0 || SDL_GetDisplayBounds(display, &area) == 0;
  double scale = known ? fittingScale(wanted, area.w, area.h) : wanted;
  int w = scaledWidth(scale), h = scaledHeight(scale);
  const auto centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  Rect at{centred, centred, w, h};
  if (known) at = placeWindow({area.x, area.y, area.w, area.h}, w, h);

  // A window sized in units asks for the output's real pixels.
  const Uint32 flags =
      SDL_WINDOW_HIDDEN | (driver.sizing == WindowSizing::units ? SDL_WINDOW_ALLOW_HIGHDPI : 0);
  SDL_Window* window = createGlFreeWindow("Kolvex", at.x, at.y, w, h, flags);
  if (window == nullptr) {
    return Failure{std::string("Failed to create the window: ") + SDL_GetError()};
  }

  // The frame is known only once the window exists (and on X11 often not before it is
  // shown). Where it is, the whole window, frame and all, must fit the free area.
  int top = 0, left = 0, bottom = 0, right = 0;
  if (known && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
      top + left + bottom + right > 0) {
    const int frameW = left + right, frameH = top + bottom;
    scale = fittingScale(wanted, area.w, area.h, frameW, frameH);
    w = scaledWidth(scale);
    h = scaledHeight(scale);
    const Rect outer = placeWindow({area.x, area.y, area.w, area.h}, w + frameW, h + frameH);
    SDL_SetWindowSize(window, w, h);
    SDL_SetWindowPosition(window, outer.x + left, outer.y + top);
  }

  Result<std::unique_ptr<Presenter>> presenter = openPresenter(window);
  if (!presenter.Ok()) {
    SDL_DestroyWindow(window);
    return Failure{presenter.Error()};
  }
  return GameWindow{window, std::move(presenter.Value()), &driver, false};
}

}  // namespace

Result<GameWindow> openWindow(VideoDrivers& drivers) {
  for (;;) {
    Result<GameWindow> opened = openOnRunningDriver(videoDriver(drivers.running));
    if (opened.Ok()) return opened;
    if (Result<void> next = fallBack(drivers, opened.Error()); !next.Ok()) {
      return Failure{next.Error()};
    }
  }
}

Result<void> showFrame(GameWindow& window, const Frame& frame) {
  if (!window.shown) {
    SDL_ShowWindow(window.window);
    // SDL 2 tells a Wayland compositor of a fixed size only for a window already shown;
    // without it a tiling compositor stretches the game's window like any other.
    int w = 0, h = 0;
    SDL_GetWindowSize(window.window, &w, &h);
    SDL_SetWindowMinimumSize(window.window, w, h);
    SDL_SetWindowMaximumSize(window.window, w, h);
    window.shown = true;
  }
  if (Result<void> shown = window.presenter->Show(frame); !shown.Ok()) {
    return Failure{"Failed to present the frame: " + shown.Error()};
  }
  return {};
}

void closeWindow(GameWindow& window) {
  window.presenter.reset();
  SDL_DestroyWindow(window.window);
  SDL_Quit();
}

}  // namespace kolvex
