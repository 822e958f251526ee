/*
 * Reads a screenshot by exact pixel colour, takes a window's process from X, and strips known
 * lines from error text. The functions share no state and can be called in any order. Both image
 * readers check for 200 x 400 pixels before sampling, since their coordinates are fixed to that
 * size.
 */
#include "screens.h"

#include <X11/Xatom.h>

#include <sstream>

namespace kolvex::window_testing {
namespace {

constexpr Rgb background{50, 50, 50};
constexpr Rgb white{255, 255, 255};

// Both corners are inclusive: 150 to 189 by 10 to 49 covers 40 x 40 = 1600 pixels.
int whiteIn(const Image& img, int x0, int y0, int x1, int y1) {
  int n = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) n += img.At(x, y) == white;
  }
  return n;
}

}  // namespace

const char* name(Screen screen) {
  switch (screen) {
    case Screen::Title:
      return "title";
    case Screen::Playing:
      return "playing";
    case Screen::GameOver:
      return "game-over";
    default:
      return "other";
  }
}

Screen recognize(const Image& img) {
  if (img.width != 200 || img.height != 400) return Screen::Other;
  // The skyline's bottom row "####.###": blocks of 10 pixels, so no pattern of 20-pixel
  // board cells can paint 35 and 55 white with 45 between them dark.
  if (img.At(35, 395) == white && img.At(45, 395) == background && img.At(55, 395) == white) {
    return Screen::GameOver;
  }
  const int preview = whiteIn(img, 150, 10, 189, 49);
  // From 1 to 199 white pixels fits neither screen, so such a frame falls through to Other.
  if (preview >= 200) return Screen::Playing;
  if (preview == 0 && img.At(100, 25) == white) return Screen::Title;
  return Screen::Other;
}

int fallingPieceRow(const Image& img) {
  if (img.width != 200 || img.height != 400) return -1;
  int cells = 0, top = -1;
  for (int r = 0; r < 20; ++r) {
    for (int c = 0; c < 10; ++c) {
      int coloured = 0;
      for (int y = 20 * r; y < 20 * r + 20; ++y) {
        for (int x = 20 * c; x < 20 * c + 20; ++x) {
          const Rgb p = img.At(x, y);
          coloured += p != white && p != background;
        }
      }
      // 300 of a cell's 400 pixels, so a piece cell with some white or background in it still
      // counts.
      if (coloured >= 300) {
        ++cells;
        if (top < 0) top = r;
      }
    }
  }
  return cells == 4 ? top : -1;
}

pid_t windowProcess(Display* x, Window window) {
  Atom type = 0;
  int format = 0;
  unsigned long count = 0, after = 0;
  unsigned char* data = nullptr;
  pid_t pid = -1;
  if (XGetWindowProperty(x, window, XInternAtom(x, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL,
                         &type, &format, &count, &after, &data) == Success &&
      data != nullptr) {
    // Success also comes back for a missing property, with count 0. Xlib hands over format 32
    // items as longs, hence the cast below.
    if (type == XA_CARDINAL && format == 32 && count == 1) {
      pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    }
    XFree(data);
  }
  return pid;
}

std::string withoutDiskDriverNotice(const std::string& errorOutput) {
  std::istringstream lines(errorOutput);
  std::string rest;
  for (std::string line; std::getline(lines, line);) {
    if (line == "CRITICAL: You are using the SDL disk i/o audio driver!") continue;
    if (line.rfind("CRITICAL:  Writing to file [", 0) == 0) continue;
    rest += line + "\n";
  }
  return rest;
}

}  // namespace kolvex::window_testing
