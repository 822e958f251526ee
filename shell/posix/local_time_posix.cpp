/*
 * Converts through localtime_r, which fills the caller's struct rather than shared static storage.
 */
#include "shell/local_time.h"

namespace kolvex {

std::tm localTime(std::time_t when) {
  std::tm local{};
  localtime_r(&when, &local);
  return local;
}

}  // namespace kolvex
