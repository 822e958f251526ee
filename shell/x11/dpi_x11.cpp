// X11 has one scale for the whole desktop: the Xft.dpi resource, which desktop toolkits
// read too. Unset means 96 dpi.
#include <SDL.h>
#include <X11/Xlib.h>
#include <X11/Xresource.h>

#include <cstdlib>
#include <cstring>

#include "shell/dpi.h"

namespace kolvex {

double desktopScale(int, int) {
  const char* driver = SDL_GetCurrentVideoDriver();
  if (driver == nullptr || std::strcmp(driver, "x11") != 0) return 1;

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

}  // namespace kolvex
