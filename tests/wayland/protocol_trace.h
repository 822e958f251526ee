#pragma once

// What a client asked of the compositor for its window, read from libwayland's own trace
// of its requests (WAYLAND_DEBUG=client, on standard error): the only outside view of the
// buffers behind a window, as the compositor scales a smaller one up without a trace in
// the pixels it shows.

#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace kolvex::testing {

// A buffer attached to the window's surface, in the order the client attached them.
struct AttachedBuffer {
  int width = 0, height = 0;
  int scale = 1;  // the surface's buffer scale set with it
  // How many times before it the compositor had told the client of an output's scale or
  // of the outputs the window is on: the buffers after a change of scale that came before
  // the client knew of it are not late.
  int told = 0;
  friend bool operator==(const AttachedBuffer&, const AttachedBuffer&) = default;
};
std::ostream& operator<<(std::ostream& out, const AttachedBuffer& b);

// A buffer of more pixels than the window has logical ones is shown at the window's size
// either by a buffer scale or by a viewport's destination (SDL 3's way at fractional
// scales).
struct WindowBuffers {
  std::set<int> scales;                        // the buffer scales set on the window's surface
  std::set<std::pair<int, int>> sizes;         // width and height of each buffer attached to it
  std::set<std::pair<int, int>> destinations;  // of a viewport of the surface
  std::vector<AttachedBuffer> attached;
  // Of the buffers attached to the surface's subsurfaces: a frame drawn by the client
  // itself (libdecor's), where the compositor draws none.
  std::set<std::pair<int, int>> subsurfaceSizes;
  // Buffers attached again while the compositor still held them (not released since they
  // were last attached): drawn into while it may be reading them.
  int attachedWhileHeld = 0;
  // The window's title and app id, as last set.
  std::string title, appId;
};

// For the surface last made a window (given an xdg_surface) in the trace.
WindowBuffers windowBuffers(const std::string& trace);

// The lines of standard error that are not libwayland's trace (each of which begins with
// its time in brackets).
std::string untracedLines(const std::string& errorOutput);

}  // namespace kolvex::testing
