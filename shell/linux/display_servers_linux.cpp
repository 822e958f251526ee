// Linux's display servers: X11 (x11/) and Wayland (wayland/).
#include "shell/display_servers.h"
#include "shell/wayland/wayland_display.h"
#include "shell/x11/x11_display.h"

namespace kolvex {

// The point is ignored: X resources give one scale, whichever monitor holds the window.
double desktopScale(ScaleSource source, int, int) {
  return source == ScaleSource::xResources ? xResourcesScale() : 1;
}

void endRunOnDisplayLoss(LossSignal signal) {
  if (signal == LossSignal::connectionHandler) endRunOnXConnectionLoss();
}

bool displayLost(LossSignal signal, SDL_Window* window) {
  // The connection is looked at only for drivers that signal loss by quitting; for others && stops
  // first.
  return signal == LossSignal::quitWithError && waylandConnectionBroken(window);
}

}  // namespace kolvex
