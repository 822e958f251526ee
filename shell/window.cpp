#include "shell/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "shell/display_loss.h"
#include "shell/dpi.h"
#include "shell/video_drivers.h"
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

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::string driversToTry() {
  std::vector<std::string> drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) drivers.emplace_back(SDL_GetVideoDriver(i));
  return videoDriversToTry(
      drivers, {environmentValue("XDG_RUNTIME_DIR"), environmentValue("WAYLAND_DISPLAY"),
                environmentValue("WAYLAND_SOCKET")});
}

}  // namespace

Result<void> startVideo() {
  // The window surface without a renderer behind it: SDL then never loads the OpenGL
  // stack, which would cost far more memory and start-up time than the game itself.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // Real pixel sizes on Windows, so the window can be scaled to the monitor here.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  // The icon resource is the file's icon for Explorer; the window itself keeps the
  // system's default. SDL would copy the file's icon unless told of a resource, and no
  // resource has this id, so the window class gets none.
  SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON, "32000");

  // A driver the player named is tried alone, and its failure said as SDL words it.
  // Otherwise only drivers that can show the window are tried, so that with no display
  // the run ends with one line saying so.
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  if (named == nullptr) {
    const std::string drivers = driversToTry();
    if (drivers.empty()) return Failure{"No display to open the window on"};
    SDL_SetHint(SDL_HINT_VIDEODRIVER, drivers.c_str());
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    if (named == nullptr) return Failure{"No display to open the window on"};
    return Failure{std::string("Failed to start the video driver: ") + SDL_GetError()};
  }
  endRunOnDisplayLoss();
  return {};
}

Result<SDL_Window*> openWindow() {
  int mouseX = 0, mouseY = 0;
  SDL_GetGlobalMouseState(&mouseX, &mouseY);
  const int display = displayAt(mouseX, mouseY);
  const double wanted = usableScale(desktopScale(mouseX, mouseY));

  SDL_Rect area{};
  const bool known =
      SDL_GetDisplayUsableBounds(display, &area) == 0 || SDL_GetDisplayBounds(display, &area) == 0;
  double scale = known ? fittingScale(wanted, area.w, area.h) : wanted;
  int w = scaledWidth(scale), h = scaledHeight(scale);
  const auto centred = static_cast<int>(SDL_WINDOWPOS_CENTERED_DISPLAY(display));
  Rect at{centred, centred, w, h};
  if (known) at = placeWindow({area.x, area.y, area.w, area.h}, w, h);

  SDL_Window* window = SDL_CreateWindow("Kolvex", at.x, at.y, w, h, SDL_WINDOW_HIDDEN);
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
  return window;
}

void closeWindow(SDL_Window* window) {
  SDL_DestroyWindow(window);
  SDL_Quit();
}

}  // namespace kolvex
