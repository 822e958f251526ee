#include "frame_pace.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>
#include <poll.h>

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace kolvex::testing {

// Milliseconds of a tick: the game shows one frame per tick, 60 a second.
constexpr int tickMs = 1000 / 60;

FramePace measureFramePace(const std::string& displayName, Window window,
                           std::chrono::milliseconds span) {
  // A connection of its own: its event queue holds nothing but these reports.
  Display* x = XOpenDisplay(displayName.c_str());
  if (x == nullptr) throw std::runtime_error("cannot connect to " + displayName);
  int eventBase = 0, errorBase = 0;
  if (!XDamageQueryExtension(x, &eventBase, &errorBase)) {
    XCloseDisplay(x);
    throw std::runtime_error("the X server has no DAMAGE extension");
  }
  const Damage damage = XDamageCreate(x, window, XDamageReportRawRectangles);
  XSync(x, False);

  std::vector<Time> stamps;
  const auto end = std::chrono::steady_clock::now() + span;
  while (std::chrono::steady_clock::now() < end) {
    if (XPending(x) == 0) {
      pollfd p{ConnectionNumber(x), POLLIN, 0};
      poll(&p, 1, 20);
      continue;
    }
    XEvent event;
    XNextEvent(x, &event);
    if (event.type != eventBase + XDamageNotify) continue;
    const auto& notify = reinterpret_cast<const XDamageNotifyEvent&>(event);
    // One drawing request may damage several rectangles; the last says no more follow.
    if (!notify.more) stamps.push_back(notify.timestamp);
  }
  XDamageDestroy(x, damage);
  XCloseDisplay(x);

  FramePace pace;
  pace.frames = static_cast<int>(stamps.size());
  if (stamps.size() < 2) return pace;
  pace.gaps = pace.frames - 1;
  pace.seconds = double(stamps.back() - stamps.front()) / 1000;
  for (std::size_t i = 1; i < stamps.size(); ++i) {
    const auto gap = static_cast<int>(stamps[i] - stamps[i - 1]);
    // A frame late by most of a tick (a busy machine) is followed at once by the next
    // tick's, on time: that gap is short, but no frame came before its tick.
    const auto twoGaps = i > 1 ? static_cast<int>(stamps[i] - stamps[i - 2]) : gap;
    if (gap < 4 && twoGaps < 2 * tickMs - 4) ++pace.shortGaps;
    if (gap > pace.longestGapMs) pace.longestGapMs = gap;
  }
  return pace;
}

std::string describe(const FramePace& pace) {
  char text[160];
  std::snprintf(text, sizeof text,
                "frames=%d seconds=%.2f fps=%.2f short_gaps=%d gaps=%d short_share=%.4f "
                "longest_gap_ms=%d",
                pace.frames, pace.seconds, pace.FramesPerSecond(), pace.shortGaps, pace.gaps,
                pace.ShortShare(), pace.longestGapMs);
  return text;
}

}  // namespace kolvex::testing
