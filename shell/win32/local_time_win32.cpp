/*
 * Splits a timestamp into local calendar fields.
 */
#include "shell/local_time.h"

namespace kolvex {

std::tm localTime(std::time_t when) {
  std::tm local{};
  // Microsoft's argument order puts the destination first.
  localtime_s(&local, &when);
  return local;
}

}  // namespace kolvex
