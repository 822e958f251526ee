// Starts a program under the X server named by DISPLAY and measures it from outside:
//   startup_probe first-frame PROGRAM   ms from exec to the first non-black pixel shown
//   startup_probe run PROGRAM           that, then the CPU share over 10 s as it starts
//                                       (the title screen), the share over 10 s after an
//                                       Enter key (play), and the peak resident memory
// Prints "key=value" words on one line; closes the program as a window manager would.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

int ignoreXErrors(Display*, XErrorEvent*) {
  return 0;
}

// utime + stime of a process, in clock ticks.
long cpuTicks(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Fields after the command name, which is in parentheses and may hold spaces.
  std::istringstream rest(stat.substr(stat.rfind(')') + 2));
  std::string field;
  long utime = 0, stime = 0;
  for (int i = 3; i <= 15 && rest >> field; ++i) {
    if (i == 14) utime = std::stol(field);
    if (i == 15) stime = std::stol(field);
  }
  return utime + stime;
}

long peakKilobytes(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stol(line.substr(6));
  }
  return -1;
}

double cpuShare(pid_t pid, std::chrono::seconds span) {
  const long before = cpuTicks(pid);
  std::this_thread::sleep_for(span);
  const long after = cpuTicks(pid);
  return double(after - before) / double(sysconf(_SC_CLK_TCK)) / double(span.count());
}

// A few pixels at the centre are enough, and keep the X server free for the program.
bool showsSomething(Display* x, Window w) {
  XWindowAttributes a{};
  if (!XGetWindowAttributes(x, w, &a) || a.map_state != IsViewable) return false;
  XImage* image = XGetImage(x, w, a.width / 2 - 2, a.height / 2 - 2, 4, 4, AllPlanes, ZPixmap);
  if (image == nullptr) return false;
  bool seen = false;
  for (int y = 0; y < 4 && !seen; ++y) {
    for (int px = 0; px < 4 && !seen; ++px) seen = XGetPixel(image, px, y) != 0;
  }
  XDestroyImage(image);
  return seen;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: startup_probe first-frame|run PROGRAM\n");
    return 2;
  }
  const bool full = std::strcmp(argv[1], "run") == 0;
  Display* x = XOpenDisplay(nullptr);
  if (x == nullptr) {
    std::fprintf(stderr, "startup_probe: no X display\n");
    return 1;
  }
  XSetErrorHandler(ignoreXErrors);
  const Window root = DefaultRootWindow(x);
  XSelectInput(x, root, SubstructureNotifyMask);
  XSync(x, False);

  const auto start = Clock::now();
  const pid_t pid = fork();
  if (pid == 0) {
    execl(argv[2], argv[2], static_cast<char*>(nullptr));
    _exit(127);
  }

  // The program's top-level window, once mapped, then its first non-black frame.
  auto gone = [&] {
    if (waitpid(pid, nullptr, WNOHANG) != pid && Clock::now() - start < 20s) return false;
    std::fprintf(stderr, "startup_probe: %s showed no frame\n", argv[2]);
    return true;
  };
  Window window = 0;
  while (window == 0) {
    if (XPending(x) == 0) {
      if (gone()) return 1;
      pollfd connection{ConnectionNumber(x), POLLIN, 0};
      poll(&connection, 1, 1);
      continue;
    }
    XEvent event;
    XNextEvent(x, &event);
    if (event.type == MapNotify) window = event.xmap.window;
  }
  while (!showsSomething(x, window)) {
    if (gone()) return 1;
    std::this_thread::sleep_for(200us);
  }
  const double firstFrameMs =
      std::chrono::duration<double, std::milli>(Clock::now() - start).count();
  std::printf("first_frame_ms=%.1f", firstFrameMs);

  if (full) {
    std::printf(" cpu_title=%.4f", cpuShare(pid, 10s));
    XSetInputFocus(x, window, RevertToPointerRoot, CurrentTime);
    XSync(x, False);
    std::system("xdotool keydown Return; sleep 0.15; xdotool keyup Return");
    std::printf(" cpu_play=%.4f", cpuShare(pid, 10s));
    std::printf(" peak_kb=%ld", peakKilobytes(pid));
  }
  std::printf("\n");
  std::fflush(stdout);

  XEvent close{};
  close.xclient.type = ClientMessage;
  close.xclient.window = window;
  close.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
  close.xclient.format = 32;
  close.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
  XSendEvent(x, window, False, NoEventMask, &close);
  XFlush(x);
  for (int i = 0; i < 500; ++i) {
    if (waitpid(pid, nullptr, WNOHANG) == pid) return 0;
    std::this_thread::sleep_for(10ms);
  }
  kill(pid, SIGKILL);
  waitpid(pid, nullptr, 0);
  return 1;
}
