#include "shell/video_drivers.h"

namespace kolvex {

std::vector<std::string> videoDriversToTry(const std::vector<std::string>& available,
                                           const WaylandEnvironment& environment) {
  const bool waylandReachable = !environment.runtimeDir.empty() || !environment.socket.empty() ||
                                environment.display.starts_with('/');
  std::vector<std::string> list;
  for (const std::string& driver : available) {
    if (driver == "offscreen" || driver == "dummy" || driver == "evdev") continue;
    if (driver == "wayland" && !waylandReachable) continue;
    list.push_back(driver);
  }
  return list;
}

}  // namespace kolvex
