// Windows' sound and display libraries write nothing to standard error of their own.
#include "shell/library_logs.h"

namespace kolvex {

void quietLibraryLogs() {}

}  // namespace kolvex
