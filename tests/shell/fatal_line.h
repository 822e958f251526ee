#pragma once

#include <regex>
#include <string>

namespace kolvex::testing {

// All that fatal() writes for a message matching the regular expression `message`, at
// any date and time: the line fatalLine() makes, its digits left open.
std::regex fatalLinePattern(const std::string& message);

}  // namespace kolvex::testing
