#pragma once

#include <string>
#include <string_view>

namespace kolvex {

// Ends the process with status 1 after one line on standard error: the local date and
// time as "YYYY/MM/DD HH:MM:SS", a space, then the message.
[[noreturn]] void fatal(std::string_view message);

// The line fatal() writes, for the given local time.
struct LocalTime {
  int year, month, day, hour, minute, second;
};
std::string fatalLine(const LocalTime& when, std::string_view message);

}  // namespace kolvex
