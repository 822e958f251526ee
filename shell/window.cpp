#include "shell/window.h"

#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "shell/display_loss.h"
#include "shell/dpi.h"
#include "shell/gl_free_window.h"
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

std::vector<std::string> driversToTry() {
  std::vector<std::string> drivers;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) drivers.emplace_back(SDL_GetVideoDriver(i));
  return videoDriversToTry(
      drivers, {environmentValue("XDG_RUNTIME_DIR"), environmentValue("WAYLAND_DISPLAY"),
                environmentValue("WAYLAND_SOCKET")});
}

// A list such as SDL_VIDEODRIVER takes: names between commas.
std::vector<std::string> namedDrivers(const std::string& list) {
  std::vector<std::string> names;
  std::size_t from = 0;
  for (std::size_t comma; (comma = list.find(',', from)) != std::string::npos; from = comma + 1) {
    names.push_back(list.substr(from, comma - from));
  }
  names.push_back(list.substr(from));
  return names;
}

// Starts the next untried driver that starts at all; false when none is left.
bool startNextDriver(VideoDrivers& drivers) {
  while (!drivers.untried.empty()) {
    const std::string driver = drivers.untried.front();
    drivers.untried.erase(drivers.untried.begin());
    // Over the environment's list too, which would otherwise win over a hint.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
      drivers.running = driver;
      return true;
    }
  }
  drivers.running.clear();
  return false;
}

std::string joined(const std::vector<std::string>& parts) {
  std::string text;
  for (const std::string& part : parts) text += (text.empty() ? "" : "; ") + part;
  return text;
}

// Drivers whose window sizes are in the compositor's units whatever the output's pixel
// density: the window asks for the density's real pixels. X11 and Windows have no such
// units, and there the window is sized in pixels from the desktop's scale instead.
bool sizesInUnits(const char* driver) {
  return driver != nullptr && std::string(driver) == "wayland";
}

Result<GameWindow> openOnRunningDriver() {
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

  const Uint32 flags = SDL_WINDOW_HIDDEN |
                       (sizesInUnits(SDL_GetCurrentVideoDriver()) ? SDL_WINDOW_ALLOW_HIGHDPI : 0);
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
  return GameWindow{window, std::move(presenter.Value()), false};
}

}  // namespace

Result<VideoDrivers> startVideo() {
  // The window surface without a renderer behind it: SDL then never loads the OpenGL
  // stack, which would cost far more memory and start-up time than the game itself. Where
  // a driver has no surface to give, the presenter takes shared memory or a renderer.
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  // SDL 3's sdl2-compat sizes Wayland windows in the output's pixels unless told not to,
  // which halves the window at a scale of 2: the game's window is sized in the
  // compositor's units and drawn at the output's real pixels, as SDL 2 itself does it.
  SDL_SetHintWithPriority("SDL_VIDEO_WAYLAND_SCALE_TO_DISPLAY", "0", SDL_HINT_OVERRIDE);
  // Real pixel sizes on Windows, so the window can be scaled to the monitor here.
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
  // The icon resource is the file's icon for Explorer; the window itself keeps the
  // system's default. SDL would copy the file's icon unless told of a resource, and no
  // resource has this id, so the window class gets none.
  SDL_SetHint(SDL_HINT_WINDOWS_INTRESOURCE_ICON, "32000");

  // Drivers the player named are tried alone, in their order, and a failure to start is
  // said as SDL words it. Otherwise only drivers that can show the window are tried, so
  // that with no display the run ends with one line saying so.
  VideoDrivers drivers;
  const char* named = SDL_GetHint(SDL_HINT_VIDEODRIVER);
  drivers.untried = named != nullptr ? namedDrivers(named) : driversToTry();
  if (!startNextDriver(drivers)) {
    if (named == nullptr) return Failure{"No display to open the window on"};
    return Failure{std::string("Failed to start the video driver: ") + SDL_GetError()};
  }
  endRunOnDisplayLoss();
  // The run's one fatal line tells of every failure the game meets, in SDL's words where
  // they help; SDL's own log lines on the way (SDL 3 logs the lost compositor) would only
  // add to it. Set once SDL is up, which resets the priorities.
  SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
  return drivers;
}

Result<GameWindow> openWindow(VideoDrivers& drivers) {
  for (;;) {
    Result<GameWindow> opened = openOnRunningDriver();
    if (opened.Ok()) return opened;
    drivers.failures.push_back(drivers.running + ": " + opened.Error());
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    if (!startNextDriver(drivers)) {
      return Failure{"No video driver could show the window (" + joined(drivers.failures) + ")"};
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
