#pragma once

namespace kolvex {

// Lets the calling thread give way to the others of the process and of the system, for
// work that runs well ahead of need. Does nothing where threads have no priority of their
// own to lower this way.
void lowerThisThreadsPriority();

}  // namespace kolvex
