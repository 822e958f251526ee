#pragma once

// What the window tests drive: a private X server, the real game in it, keys through
// xdotool, screenshots of the game's window (read by the screen reader) and its X
// properties.

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "image.h"
#include "process.h"
#include "x_names.h"

namespace kolvex::testing {

// Makes Xlib safe for threads that each use a connection of their own; before any opens.
void initXThreads();

// An Xvfb of its own, on a display number the server chose (-displayfd), with a
// connection held open so the server never resets between clients.
class XServer {
 public:
  XServer(int width, int height);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  const std::string& Name() const { return name_; }  // ":N"
  Display* X() const { return display_; }
  // Ends the server at once, as when it crashes: its clients lose their connection.
  void Kill();

  // Runs a program with DISPLAY set to this server, feeding it input on standard input;
  // returns its exit status (-1 when it did not end normally within the time).
  int Run(const std::vector<std::string>& argv, const std::string& input = {},
          Duration limit = 60s) const;

 private:
  pid_t pid_ = -1;
  std::string name_;
  Display* display_ = nullptr;
};

struct WindowFacts {
  std::string title;
  int x = 0, y = 0, width = 0, height = 0;
  bool hasMinSize = false, hasMaxSize = false;
  int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
};

// The game, started with SDL's dummy audio driver, standard error kept in a file. The
// environment changes ("NAME=value") come after that, so they may pick another driver.
class RunningGame {
 public:
  RunningGame(const XServer& server, const std::string& executable,
              const std::vector<std::string>& environment = {});
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;

  // Waits for the mapped top-level window titled "Kolvex"; 0 if none came.
  Window FindWindow(Duration limit = 60s);
  Window Id() const { return window_; }
  WindowFacts Facts() const;
  // The process that owns the window, from its _NET_WM_PID; -1 if it names none.
  pid_t WindowProcess() const;
  Image Screenshot() const;

  // Takes screenshots until one satisfies the condition or the time is up; returns the
  // last one either way, and whether it passed.
  std::pair<Image, bool> WaitFor(const std::function<bool(const Image&)>& condition,
                                 Duration limit = 30s) const;

  // Real key presses (XTest through xdotool) to the focused game window.
  void Press(const std::string& key, Duration hold = pressHold) const;
  void KeyDown(const std::string& key) const;
  void KeyUp(const std::string& key) const;

  // Takes the keyboard focus away from the game or gives it back, or unmaps and maps its window
  // again, as a window manager does when another window is picked or the game is minimised.
  void FocusElsewhere() const;
  void Focus() const;
  void Unmap() const;
  void Map() const;

  // What a window manager sends for the close button or Alt+F4: WM_DELETE_WINDOW.
  void AskToClose() const;
  // The exit status, or nullopt if it is still running after the time (or was killed).
  std::optional<int> WaitForExit(Duration limit = 30s);
  std::string ErrorOutput() const;
  bool Running();

 private:
  const XServer& server_;
  Program program_;
  Window window_ = 0;
};

// Standard error with the two lines SDL's disk audio driver always writes taken out.
std::string withoutDiskDriverNotice(const std::string& errorOutput);

}  // namespace kolvex::testing
