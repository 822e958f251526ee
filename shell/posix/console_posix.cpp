#include "shell/console.h"

namespace kolvex {

// A program started from a Unix desktop gets no console window of its own to free.
void releaseOwnConsole() {}

}  // namespace kolvex
