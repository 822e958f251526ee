#pragma once

// What a client asked of the compositor for its window, read from libwayland's own trace
// of its requests (WAYLAND_DEBUG=client, on standard error): the only outside view of the
// buffers behind a window, as the compositor scales a smaller one up without a trace in
// the pixels it shows.

#include <set>
#include <string>
#include <utility>

namespace kolvex::testing {

struct WindowBuffers {
  std::set<int> scales;                 // the buffer scales set on the window's surface
  std::set<std::pair<int, int>> sizes;  // width and height of each buffer attached to it
};

// For the surface last made a window (given an xdg_surface) in the trace.
WindowBuffers windowBuffers(const std::string& trace);

}  // namespace kolvex::testing
