#pragma once

// What the start-up probe needs of a display server, on X11 and on Wayland (sway): to
// see the program's first frame, press Enter in its window where it can, and close it as
// a user would.

#include <sys/types.h>

#include <functional>
#include <memory>

namespace startup {

class Screen {
 public:
  virtual ~Screen() = default;
  // Called before the program starts, so that nothing it does is missed.
  virtual bool Watch() = 0;
  // Waits for the program's window, then for a non-black pixel of it on the screen. False
  // once `gone` says the program ended or took too long.
  virtual bool WaitForFirstFrame(pid_t pid, const std::function<bool()>& gone) = 0;
  // Holds Enter down for a moment in the program's window; false where the probe cannot.
  virtual bool PressEnter() = 0;
  // Asks the program to end, as closing its window would.
  virtual void Close(pid_t pid) = 0;
};

// The X server named by DISPLAY.
std::unique_ptr<Screen> openX11Screen();
// The sway named by SWAYSOCK and WAYLAND_DISPLAY (screenshots by grim).
std::unique_ptr<Screen> openSwayScreen();

}  // namespace startup
