/*
 * Builds the closing error line apart from writing it, so its text depends only on the time and
 * message passed in.
 */
#include "shell/fatal.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "portable/fatal_stamp.h"
#include "shell/local_time.h"

namespace kolvex {

std::string fatalLine(const LocalTime& t, std::string_view message) {
  char stamp[32];
  std::snprintf(stamp, sizeof stamp, fatalStamp, t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  std::string line(stamp);
  line.append(message);
  line.push_back('\n');
  return line;
}

void fatal(std::string_view message) {
  const std::time_t now = std::time(nullptr);
  const std::tm local = localTime(now);
  // std::tm counts years from 1900 and months from 0: 124 and 0 become 2024 and 1.
  const std::string line = fatalLine({local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                      local.tm_hour, local.tm_min, local.tm_sec},
                                     message);
  std::fwrite(line.data(), 1, line.size(), stderr);
  std::fflush(stderr);
  // Runs static destructors and atexit handlers, but not the destructors of locals still on the
  // stack.
  std::exit(1);
}

}  // namespace kolvex
