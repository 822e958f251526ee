// Windows gives each monitor its own DPI; the process must be per-monitor DPI aware for
// the real figure (the window code asks SDL for that) rather than a virtualised 96.
#include <shellscalingapi.h>
#include <windows.h>

#include "shell/dpi.h"

namespace kolvex {

double desktopScale(int x, int y) {
  const HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
  UINT dpiX = 0, dpiY = 0;
  if (monitor == nullptr || GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY) != S_OK ||
      dpiX == 0) {
    return 1;
  }
  return dpiX / 96.0;
}

}  // namespace kolvex
