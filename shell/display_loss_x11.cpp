#include <X11/Xlib.h>

#include "shell/display_loss.h"
#include "shell/fatal.h"

namespace kolvex {
namespace {

// Called by Xlib on the thread whose request met the broken connection; it must not
// return.
int displayLost(Display*) {
  fatal("Lost the connection to the display");
}

}  // namespace

void endRunOnDisplayLoss() {
  // Xlib keeps one handler for the process, so this covers SDL's own connection too.
  XSetIOErrorHandler(displayLost);
}

}  // namespace kolvex
