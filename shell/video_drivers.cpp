#include "shell/video_drivers.h"

#include <SDL.h>

#include <array>
#include <cstdlib>

#include "shell/display_servers.h"

namespace kolvex {
namespace {

using enum WindowSizing;
using enum ScaleSource;
using enum LossSignal;

// Every driver SDL 2 (or SDL 3's sdl2-compat) may start on Linux and Windows. offscreen,
// dummy and evdev (dummy's twin with keyboard input) draw nowhere.
// clang-format off
constexpr std::array driverTable{
    //          name         shows  compositor  sizing  scale       loss
    VideoDriver{"x11",       true,  false,      pixels, xResources, connectionHandler},
    VideoDriver{"wayland",   true,  true,       units,  compositor, quitWithError},
    VideoDriver{"windows",   true,  false,      pixels, monitorDpi, never},
    VideoDriver{"KMSDRM",    true,  false,      pixels, none,       never},
    VideoDriver{"offscreen", false, false,      pixels, none,       never},
    VideoDriver{"dummy",     false, false,      pixels, none,       never},
    VideoDriver{"evdev",     false, false,      pixels, none,       never},
};
// clang-format on
constexpr VideoDriver unknownDriver{"", true, false, pixels, none, never};

std::string environmentValue(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

std::vector<std::string> driversToTry() {
  std::vector<std::string> available;
  for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i) available.emplace_back(SDL_GetVideoDriver(i));
  return videoDriversToTry(
      available, {environmentValue("XDG_RUNTIME_DIR"), environmentValue("WAYLAND_DISPLAY"),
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
      endRunOnDisplayLoss(videoDriver(driver).loss);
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

}  // namespace

const VideoDriver& videoDriver(std::string_view name) {
  for (const VideoDriver& driver : driverTable) {
    if (name.size() == driver.name.size() &&
        SDL_strncasecmp(name.data(), driver.name.data(), name.size()) == 0) {
      return driver;
    }
  }
  return unknownDriver;
}

std::vector<std::string> videoDriversToTry(const std::vector<std::string>& available,
                                           const WaylandEnvironment& environment) {
  const bool compositorReachable = !environment.runtimeDir.empty() || !environment.socket.empty() ||
                                   environment.display.starts_with('/');
  std::vector<std::string> list;
  for (const std::string& name : available) {
    const VideoDriver& driver = videoDriver(name);
    if (!driver.showsWindow) continue;
    if (driver.needsCompositorVariables && !compositorReachable) continue;
    list.push_back(name);
  }
  return list;
}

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
  // The run's one fatal line tells of every failure the game meets, in SDL's words where
  // they help; SDL's own log lines on the way (SDL 3 logs the lost compositor) would only
  // add to it. Set once SDL is up, which resets the priorities.
  SDL_LogSetAllPriority(SDL_LOG_PRIORITY_CRITICAL);
  return drivers;
}

Result<void> fallBack(VideoDrivers& drivers, const std::string& why) {
  drivers.failures.push_back(drivers.running + ": " + why);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  if (!startNextDriver(drivers)) {
    return Failure{"No video driver could show the window (" + joined(drivers.failures) + ")"};
  }
  return {};
}

}  // namespace kolvex
