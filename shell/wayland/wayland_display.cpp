/*
 * Reads libwayland's lasting error off the connection SDL opened for the window.
 */
#include "shell/wayland/wayland_display.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <wayland-client-core.h>

namespace kolvex {

bool waylandConnectionBroken(SDL_Window* window) {
  SDL_SysWMinfo info;
  // SDL fills info in only for a version set beforehand.
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) return false;
  return info.info.wl.display != nullptr && wl_display_get_error(info.info.wl.display) != 0;
}

}  // namespace kolvex
