// Kolvex is a console program so that, started from a terminal, its fatal lines reach that
// terminal. Started from the desktop, Windows opens a console just for it: that one goes.
#include <windows.h>

#include "shell/console.h"

namespace kolvex {

void releaseOwnConsole() {
  // A console we share with a shell lists at least two processes; one opened for us lists
  // only us. No console at all gives 0. Failures change nothing worth reporting.
  DWORD processes[2];
  if (GetConsoleProcessList(processes, 2) == 1) FreeConsole();
}

}  // namespace kolvex
