#pragma once

// Counts, per thread that asks for it, the calls it makes into the C library's allocation
// and locking functions, through stand-ins this test program puts in front of them.

namespace kolvex::testing {

struct Calls {
  long allocations = 0;  // malloc, calloc, realloc, the aligned ones
  long frees = 0;
  long locks = 0;  // mutexes, read-write locks, spin locks, condition waits, semaphores
};

// Counting on the calling thread from now until stopCounting().
void startCounting();
Calls stopCounting();

}  // namespace kolvex::testing
