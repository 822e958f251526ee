#include "shell/console.h"

// Windows has its own definition in shell/win32/.
#ifndef _WIN32

namespace kolvex {

void releaseOwnConsole() {}

}  // namespace kolvex

#endif
