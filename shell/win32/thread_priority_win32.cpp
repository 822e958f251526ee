#include "shell/thread_priority.h"

namespace kolvex {

// Left at Windows' normal priority, as the game has always run its decoder there.
void lowerThisThreadsPriority() {}

}  // namespace kolvex
