#include <sys/resource.h>
#include <unistd.h>

#include "shell/thread_priority.h"

namespace kolvex {

// Linux keeps a nice value per thread: at 10 a thread still gets a tenth of a core
// against a busy one.
void lowerThisThreadsPriority() {
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
}

}  // namespace kolvex
