// The start-up probe's view of an X server: the program's top-level window once mapped,
// pixels read back from it, keys by xdotool, closing by WM_DELETE_WINDOW.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "bench/startup/screen.h"

namespace startup {
namespace {

using namespace std::chrono_literals;

// Xlib's default handler exits the process on a protocol error; with this one, a window that
// vanishes between calls makes showsSomething return false.
int ignoreXErrors(Display*, XErrorEvent*) {
  return 0;
}

// A few pixels at the centre are enough, and keep the X server free for the program.
bool showsSomething(Display* x, Window w) {
  XWindowAttributes a{};
  // XGetImage fails with BadMatch on a window that is not viewable.
  if (!XGetWindowAttributes(x, w, &a) || a.map_state != IsViewable) return false;
  // For a 200 x 400 window this reads x 98 to 101 and y 198 to 201.
  XImage* image = XGetImage(x, w, a.width / 2 - 2, a.height / 2 - 2, 4, 4, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  bool seen = false;
  for (int y = 0; y < 4 && !seen; ++y) {
    for (int px = 0; px < 4 && !seen; ++px) seen = XGetPixel(image, px, y) != 0;
  }
  XDestroyImage(image);
  return seen;
}

class X11Screen final : public Screen {
 public:
  ~X11Screen() override {
    if (x_ != nullptr) XCloseDisplay(x_);
  }

  bool Watch() override {
    x_ = XOpenDisplay(nullptr);
    if (x_ == nullptr) {
      std::fprintf(stderr, "startup_probe: no X display\n");
      return false;
    }
    XSetErrorHandler(ignoreXErrors);
    XSelectInput(x_, DefaultRootWindow(x_), SubstructureNotifyMask);
    // Waits until the server has handled the event selection, so a window mapped after Watch
    // returns is reported.
    XSync(x_, False);
    return true;
  }

  bool WaitForFirstFrame(pid_t, const std::function<bool()>& gone) override {
    while (window_ == 0) {
      // Xlib may already hold events in its queue, which poll on the socket would not see, so
      // XPending is asked first.
      if (XPending(x_) == 0) {
        if (gone()) return false;
        pollfd connection{ConnectionNumber(x_), POLLIN, 0};
        poll(&connection, 1, 1);
        continue;
      }
      XEvent event;
      XNextEvent(x_, &event);
      if (event.type == MapNotify) window_ = event.xmap.window;
    }
    while (!showsSomething(x_, window_)) {
      if (gone()) return false;
      std::this_thread::sleep_for(200us);
    }
    return true;
  }

  bool PressEnter() override {
    XSetInputFocus(x_, window_, RevertToPointerRoot, CurrentTime);
    // xdotool talks to the server over its own connection, so the focus change must be handled
    // before its keys arrive.
    XSync(x_, False);
    return std::system("xdotool keydown Return; sleep 0.15; xdotool keyup Return") == 0;
  }

  void Close(pid_t) override {
    XEvent close{};
    close.xclient.type = ClientMessage;
    close.xclient.window = window_;
    close.xclient.message_type = XInternAtom(x_, "WM_PROTOCOLS", False);
    close.xclient.format = 32;
    close.xclient.data.l[0] = static_cast<long>(XInternAtom(x_, "WM_DELETE_WINDOW", False));
    XSendEvent(x_, window_, False, NoEventMask, &close);
    // The event may still sit in Xlib's output buffer, and the caller now only waits for the exit.
    XFlush(x_);
  }

 private:
  Display* x_ = nullptr;
  Window window_ = 0;
};

}  // namespace

std::unique_ptr<Screen> openX11Screen() {
  return std::make_unique<X11Screen>();
}

}  // namespace startup
