// SDL's Wayland driver turns a broken connection to the compositor into a request to
// quit; the connection's own error tells the two apart.
#include <SDL.h>
#include <SDL_syswm.h>
#include <wayland-client-core.h>

#include "shell/display_loss.h"

namespace kolvex {

bool displayLost(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
  return info.info.wl.display != nullptr && wl_display_get_error(info.info.wl.display) != 0;
}

}  // namespace kolvex
