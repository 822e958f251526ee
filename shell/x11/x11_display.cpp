#include "shell/x11/x11_display.h"

#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>

#include "shell/display_servers.h"
#include "shell/fatal.h"

namespace kolvex {
namespace {

// Called by Xlib on the thread whose request met the broken connection; it must not
// return.
int connectionLost(Display*) {
  fatal(displayLostMessage);
}

}  // namespace

double xResourcesScale() {
  // SDL's own connection is out of reach before a window exists; a second one for the
  // resource string costs well under a millisecond.
  Display* display = XOpenDisplay(nullptr);
  if (display == nullptr) return 1;
  double scale = 1;
  if (const char* resources = XResourceManagerString(display)) {
    XrmInitialize();
    if (XrmDatabase db = XrmGetStringDatabase(resources)) {
      char* type = nullptr;
      XrmValue value{};
      if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        const double dpi = std::strtod(value.addr, nullptr);
        if (dpi > 0) scale = dpi / 96;
      }
      XrmDestroyDatabase(db);
    }
  }
  XCloseDisplay(display);
  return scale;
}

void endRunOnXConnectionLoss() {
  // Xlib keeps one handler for the process, so this covers SDL's own connection too.
  XSetIOErrorHandler(connectionLost);
}

}  // namespace kolvex
