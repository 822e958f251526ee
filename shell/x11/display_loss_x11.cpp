#include <X11/Xlib.h>

#include "shell/display_loss.h"
#include "shell/fatal.h"

namespace kolvex {
namespace {

// Called by Xlib on the thread whose request met the broken connection; it must not
// return.
int connectionLost(Display*) {
  fatal(displayLostMessage);
}

}  // namespace

void endRunOnDisplayLoss() {
  // Xlib keeps one handler for the process, so this covers SDL's own connection too.
  XSetIOErrorHandler(connectionLost);
}

}  // namespace kolvex
