#include "shell/window.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "rules/game.h"
#include "shell/dpi.h"
#include "shell/fatal.h"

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

}  // namespace

void startVideo() {
  // The window surface without a renderer behind it: SDL then never loads the OpenGL
  // stack, which would cost far more memory and start-up time than the game itself.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Real pixel sizes on Windows, so the window can be scaled to the monitor here.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  // The icon resource is the file's icon for Explorer; the window itself keeps the
  // system's default. SDL would copy the file's icon unless told of a resource, and no
  // resource has this id, so the window class gets none.
  SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON, "32000");
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) fatal(SDL_GetError());
  // With no display SDL falls back to a driver that draws nowhere; a game nobody can see
  // or close should not run on, unless that driver was asked for.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver != nullptr && SDL_GetHint(SDL_HINT_VIDEODRIVER) == nullptr &&
      (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
    fatal("No display to open the window on");
  }
}

SDL_Window* openWindow() {
  int mouseX = 0, mouseY = 0;
  SDL_GetGlobalMouseState(&mouseX, &mouseY);
  const int display = displayAt(mouseX, mouseY);
  const double scale = desktopScale(mouseX, mouseY);
  const int w = std::max(1, static_cast<int>(std::lround(screenWidth * scale)));
  const int h = std::max(1, static_cast<int>(std::lround(screenHeight * scale)));

  SDL_Rect area;
  Rect at{static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)),
          static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display)), w, h};
  if (SDL_GetDisplayUsableBounds(display, &area) == 0 ||
      SDL_GetDisplayBounds(display, &area) == 0) {
    at = placeWindow({area.x, area.y, area.w, area.h}, w, h);
  }
  SDL_Window* window = SDL_CreateWindow("Kolvex", at.x, at.y, w, h, SDL_WINDOW_HIDDEN);
  if (window == nullptr) fatal(SDL_GetError());
  return window;
}

void closeWindow(SDL_Window* window) {
  SDL_DestroyWindow(window);
  SDL_Quit();
}

}  // namespace kolvex
