#pragma once

#include <sstream>
#include <string>

namespace kolvex::testing {

// The parts written one after another, as a stream would: the tests' messages.
template <typename... Parts>
std::string cat(const Parts&... parts) {
  std::ostringstream text;
  ((text << parts), ...);
  return text.str();
}

}  // namespace kolvex::testing
