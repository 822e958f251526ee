// Windows' one display server. It gives each monitor its own DPI; the process must be
// per-monitor DPI aware for the real figure (startVideo asks SDL for that) rather
// than a virtualised 96.
// GetDpiForMonitor exists from Windows 8.1 only, so it is looked up at run time: a static
// import would keep the game from starting at all on Windows 7 and 8.0, which then get
// the system DPI, as SDL does.
#include <shellscalingapi.h>
#include <windows.h>

#include "shell/display_servers.h"

namespace kolvex {
namespace {

using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);

GetDpiForMonitorFunction findGetDpiForMonitor() {
  // Loaded once and kept: the function is called again only by this process.
  const HMODULE shcore = LoadLibraryExW(L"shcore.dll", nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32);
  if (shcore == nullptr) return nullptr;
  return reinterpret_cast<GetDpiForMonitorFunction>(
      reinterpret_cast<void*>(GetProcAddress(shcore, "GetDpiForMonitor")));
}

UINT systemDpi() {
  const HDC screen = GetDC(nullptr);
  if (screen == nullptr) return 0;
  const int dpi = GetDeviceCaps(screen, LOGPIXELSX);
  ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<UINT>(dpi) : 0;
}

}  // namespace

double desktopScale(ScaleSource source, int x, int y) {
  if (source != ScaleSource::monitorDpi) return 1;
  static const GetDpiForMonitorFunction getDpiForMonitor = findGetDpiForMonitor();
  UINT dpiX = 0, dpiY = 0;
  const HMONITOR monitor = MonitorFromPoint(POINT{x, y}, MONITOR_DEFAULTTONEAREST);
  if (getDpiForMonitor == nullptr || monitor == nullptr ||
      getDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY) != S_OK) {
    dpiX = systemDpi();
  }
  return dpiX == 0 ? 1 : dpiX / 96.0;
}

// Windows has no display connection to lose.
void endRunOnDisplayLoss(LossSignal) {}
bool displayLost(LossSignal, SDL_Window*) {
  return false;
}

}  // namespace kolvex
