#pragma once

// What a client asked of the compositor for its window, read from libwayland's own trace
// of its requests (WAYLAND_DEBUG=client, on standard error): the only outside view of the
// buffers behind a window, as the compositor scales a smaller one up without a trace in
// the pixels it shows.

#include <set>
#include <string>
#include <utility>

namespace kolvex::testing {

// A buffer of more pixels than the window has logical ones is shown at the window's size
// either by a buffer scale or by a viewport's destination (SDL 3's way at fractional
// scales).
struct WindowBuffers {
  std::set<int> scales;                        // the buffer scales set on the window's surface
  std::set<std::pair<int, int>> sizes;         // width and height of each buffer attached to it
  std::set<std::pair<int, int>> destinations;  // of a viewport of the surface
};

// For the surface last made a window (given an xdg_surface) in the trace.
WindowBuffers windowBuffers(const std::string& trace);

}  // namespace kolvex::testing
