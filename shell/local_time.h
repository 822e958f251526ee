#pragma once

#include <ctime>

namespace kolvex {

// The local time of an instant, safe to call from any thread (the C library's own
// std::localtime is not).
std::tm localTime(std::time_t when);

}  // namespace kolvex
