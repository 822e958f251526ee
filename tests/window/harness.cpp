/*
 * Starts an Xvfb child and the game as its client, then watches and drives the game's window from
 * the test process. XServer holds the Xlib connection that RunningGame's window calls share; key
 * presses instead go through short-lived xdotool processes started by XServer::Run. FindWindow has
 * to succeed first, since it stores the window id that the screenshots, window facts, focus
 * changes and close request use.
 */
#include "harness.h"

#include "screen_checks.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace kolvex::testing {

namespace {

using Clock = std::chrono::steady_clock;

// Windows can vanish under a query (the game exiting); such errors are expected here.
int ignoreXErrors(Display*, XErrorEvent*) {
  // Xlib ignores this value. Its default handler would print the error and exit the test process.
  return 0;
}

}  // namespace

void initXThreads() {
  XInitThreads();
}

// Xvfb inherits the pipe's write end across exec and writes its display number there with a
// newline, so reading that line also waits until the server is ready for a connection.
XServer::XServer(int width, int height) {
  int fds[2];
  if (pipe(fds) != 0) fail("pipe");
  const std::string screen = cat(width, "x", height, "x24");
  const std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                         "-screen",   "0",          screen,
                                         "-nolisten", "tcp",        "-noreset"};
  pid_ = fork();
  if (pid_ < 0) fail("fork");
  if (pid_ == 0) {
    dieWithParent();
    close(fds[0]);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    execvp("Xvfb", argvOf(args).data());
    // _exit skips the exit handlers and the unflushed stdio buffers that the fork copied from the
    // test process.
    _exit(127);
  }
  // With the parent's copy left open, read could never report end of file, and an Xvfb that died
  // early would cost the whole 10 seconds.
  close(fds[1]);
  std::string number;
  const auto end = Clock::now() + 10s;
  // The number may arrive in pieces, such as "1" and then "2\n"; only the newline shows it is
  // complete. The short poll lets the deadline be checked in between.
  while (number.find('\n') == std::string::npos && Clock::now() < end) {
    pollfd p{fds[0], POLLIN, 0};
    if (poll(&p, 1, 100) <= 0) continue;
    char buffer[16];
    const ssize_t n = read(fds[0], buffer, sizeof buffer);
    if (n <= 0) break;
    number.append(buffer, static_cast<std::size_t>(n));
  }
  close(fds[0]);
  if (number.find('\n') == std::string::npos) {
    // A constructor that throws gets no destructor call, so the child has to be ended here.
    killChild(pid_);
    throw std::runtime_error("Xvfb did not report its display");
  }
  name_ = cat(":", number.substr(0, number.find('\n')));
  XSetErrorHandler(ignoreXErrors);
  display_ = XOpenDisplay(name_.c_str());
  if (display_ == nullptr) {
    killChild(pid_);
    throw std::runtime_error(cat("cannot connect to Xvfb on ", name_));
  }
}

XServer::~XServer() {
  if (display_ != nullptr) XCloseDisplay(display_);
  // After Kill there is no child left, and kill(-1, ...) would signal every process this user may
  // signal.
  if (pid_ < 0) return;
  kill(pid_, SIGTERM);
  if (!waitChild(pid_, 5s)) killChild(pid_);
}

void XServer::Kill() {
  // Our own connection goes first, so that Xlib here is not the one to meet the loss.
  if (display_ != nullptr) XCloseDisplay(display_);
  display_ = nullptr;
  killChild(pid_);
  pid_ = -1;
}

// The program's output goes wherever the test's own goes. The limit starts counting once the input
// has been written.
int XServer::Run(const std::vector<std::string>& argv, const std::string& input,
                 Duration limit) const {
  int fds[2];
  if (pipe(fds) != 0) fail("pipe");
  const pid_t pid = fork();
  if (pid < 0) fail("fork");
  if (pid == 0) {
    dieWithParent();
    // If the child kept this write end, it would hold its own standard input open and never see
    // its end.
    close(fds[1]);
    dup2(fds[0], 0);
    setenv("DISPLAY", name_.c_str(), 1);
    execvp(argv[0].c_str(), argvOf(argv).data());
    _exit(127);
  }
  close(fds[0]);
  if (!input.empty() && write(fds[1], input.data(), input.size()) < 0) fail("write");
  close(fds[1]);
  const std::optional<int> status = waitChild(pid, limit);
  if (!status) {
    killChild(pid);
    return -1;
  }
  return *status;
}

// Only a reference to the server is kept, so the XServer must outlive the game object.
RunningGame::RunningGame(const XServer& server, const std::string& executable,
                         const std::vector<std::string>& environment)
    : server_(server), program_(executable, [&] {
        Environment all = {"DISPLAY=" + server.Name(), "SDL_AUDIODRIVER=dummy"};
        all.insert(all.end(), environment.begin(), environment.end());
        return all;
      }()) {}

bool RunningGame::Running() {
  return program_.Running();
}

// Searches the root's direct children, where top-level windows stay when no window manager
// reparents them. It looks at least once, even with a zero limit, and gives up early if the game
// has exited. Once a window is found, later calls keep its id and just focus it again.
Window RunningGame::FindWindow(Duration limit) {
  Display* x = server_.X();
  const auto end = Clock::now() + limit;
  do {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
      for (unsigned i = 0; i < count && window_ == 0; ++i) {
        char* name = nullptr;
        XWindowAttributes a{};
        if (XFetchName(x, children[i], &name) && name != nullptr) {
          // X refuses to focus a window that is not viewable, so a title match alone is not
          // enough.
          if (std::strcmp(name, "Kolvex") == 0 && XGetWindowAttributes(x, children[i], &a) &&
              a.map_state == IsViewable) {
            window_ = children[i];
          }
          XFree(name);
        }
      }
      if (children != nullptr) XFree(children);
    }
    if (window_ != 0) {
      // Keys go to the focused window; with no window manager the test gives it focus.
      Focus();
      return window_;
    }
    if (!Running()) return 0;
    std::this_thread::sleep_for(10ms);
  } while (Clock::now() < end);
  return 0;
}

WindowFacts RunningGame::Facts() const {
  Display* x = server_.X();
  WindowFacts f;
  char* name = nullptr;
  if (XFetchName(x, window_, &name) && name != nullptr) {
    f.title = name;
    XFree(name);
  }
  XWindowAttributes a{};
  XGetWindowAttributes(x, window_, &a);
  Window child = 0;
  // The attributes give a position relative to the parent; translating the window's origin gives
  // it relative to the screen.
  XTranslateCoordinates(x, window_, DefaultRootWindow(x), 0, 0, &f.x, &f.y, &child);
  f.width = a.width;
  f.height = a.height;
  XSizeHints hints{};
  long supplied = 0;
  if (XGetWMNormalHints(x, window_, &hints, &supplied)) {
    f.hasMinSize = (hints.flags & PMinSize) != 0;
    f.hasMaxSize = (hints.flags & PMaxSize) != 0;
    f.minWidth = hints.min_width;
    f.minHeight = hints.min_height;
    f.maxWidth = hints.max_width;
    f.maxHeight = hints.max_height;
  }
  return f;
}

// Pixels are stored row by row as three bytes, red, green, blue, without padding. If the window is
// gone or cannot be read, the result is a default Image.
Image RunningGame::Screenshot() const {
  Display* x = server_.X();
  Image image;
  XWindowAttributes a{};
  if (!XGetWindowAttributes(x, window_, &a)) return image;
  XImage* shot = XGetImage(x, window_, 0, 0, static_cast<unsigned>(a.width),
                           static_cast<unsigned>(a.height), AllPlanes, ZPixmap);
  if (shot == nullptr) return image;
  image.width = a.width;
  image.height = a.height;
  image.pixels.reserve(static_cast<std::size_t>(a.width * a.height) * 3);
  // Channel positions from the visual's masks, whatever its byte order.
  auto channel = [](unsigned long pixel, unsigned long mask) {
    int shift = 0;
    // For mask 0xff0000 this ends with shift 16 and mask 0xff, so pixel 0x336699 gives red 0x33.
    while (mask != 0 && (mask & 1) == 0) {
      mask >>= 1;
      ++shift;
    }
    // Scales narrower channels to 0-255: 16 of 31 in a five-bit channel becomes 16 * 255 / 31 =
    // 131. A zero mask gives 0 without dividing by zero.
    return static_cast<std::uint8_t>(((pixel >> shift) & mask) * 255 / (mask ? mask : 1));
  };
  for (int y = 0; y < a.height; ++y) {
    for (int px = 0; px < a.width; ++px) {
      const unsigned long p = XGetPixel(shot, px, y);
      image.pixels.insert(
          image.pixels.end(),
          {channel(p, shot->red_mask), channel(p, shot->green_mask), channel(p, shot->blue_mask)});
    }
  }
  XDestroyImage(shot);
  return image;
}

std::pair<Image, bool> RunningGame::WaitFor(const std::function<bool(const Image&)>& condition,
                                            Duration limit) const {
  return waitForShot([this] { return Screenshot(); }, condition, limit);
}

// Run waits for xdotool to finish, so a KeyUp that follows cannot overtake this press.
void RunningGame::KeyDown(const std::string& key) const {
  server_.Run({"xdotool", "keydown", key});
}
void RunningGame::KeyUp(const std::string& key) const {
  server_.Run({"xdotool", "keyup", key});
}

void RunningGame::Press(const std::string& key, Duration hold) const {
  KeyDown(key);
  std::this_thread::sleep_for(hold);
  KeyUp(key);
}

void RunningGame::FocusElsewhere() const {
  XSetInputFocus(server_.X(), None, RevertToNone, CurrentTime);
  // Waits until the server has handled the request, so that an xdotool on its own connection finds
  // the focus already changed.
  XSync(server_.X(), False);
}

void RunningGame::Focus() const {
  XSetInputFocus(server_.X(), window_, RevertToPointerRoot, CurrentTime);
  XSync(server_.X(), False);
}

void RunningGame::Unmap() const {
  XUnmapWindow(server_.X(), window_);
  XSync(server_.X(), False);
}

// Mapping does not give the focus back: X takes it from a window that is unmapped, so call Focus
// again before sending keys.
void RunningGame::Map() const {
  XMapWindow(server_.X(), window_);
  XSync(server_.X(), False);
}

void RunningGame::AskToClose() const {
  Display* x = server_.X();
  XEvent event{};
  event.xclient.type = ClientMessage;
  event.xclient.window = window_;
  event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  event.xclient.data.l[1] = CurrentTime;
  // With an empty event mask, X delivers the event to the client that created the window, whatever
  // events it selected.
  XSendEvent(x, window_, False, NoEventMask, &event);
  XFlush(x);
}

std::optional<int> RunningGame::WaitForExit(Duration limit) {
  return program_.WaitForExit(limit);
}

pid_t RunningGame::WindowProcess() const {
  Display* x = server_.X();
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  pid_t pid = -1;
  if (XGetWindowProperty(x, window_, XInternAtom(x, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    if (type == XA_CARDINAL && format == 32 && count == 1) {
      // Xlib hands out format 32 items as unsigned longs, even where a long has 64 bits, so
      // reading through a 32-bit pointer type would not match its layout.
      pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    }
    XFree(data);
  }
  return pid;
}

std::string RunningGame::ErrorOutput() const {
  return program_.ErrorOutput();
}

std::string withoutDiskDriverNotice(const std::string& errorOutput) {
  std::istringstream lines(errorOutput);
  std::string rest;
  for (std::string line; std::getline(lines, line);) {
    if (line == "CRITICAL: You are using the SDL disk i/o audio driver!") continue;
    // Compares only the start, because the file's name follows. Lines that are kept each end in a
    // newline, even if the last one had none.
    if (line.rfind("CRITICAL:  Writing to file [", 0) == 0) continue;
    rest += line + "\n";
  }
  return rest;
}

}  // namespace kolvex::testing
