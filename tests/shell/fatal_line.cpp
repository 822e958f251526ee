/*
 * Formats a sample line around a marker, turns the text on either side into a regular expression
 * and puts the message's pattern between them.
 */
#include "fatal_line.h"

#include <cctype>
#include <cstring>

#include "shell/fatal.h"

namespace kolvex::testing {

std::regex fatalLinePattern(const std::string& message) {
  const std::string marker = "\x01";
  const std::string line = fatalLine({2000, 10, 20, 10, 20, 30}, marker);
  const auto at = line.find(marker);
  auto literal = [](const std::string& text) {
    std::string pattern;
    for (const char c : text) {
      if (std::isdigit(static_cast<unsigned char>(c))) {
        pattern += "\\d";
      } else {
        if (std::strchr("\\^$.|?*+()[]{}", c) != nullptr) pattern += '\\';
        pattern += c;
      }
    }
    return pattern;
  };
  // Without the group, a message such as a|b would split the whole pattern at its bar.
  return std::regex(literal(line.substr(0, at)) + "(?:" + message + ")" +
                    literal(line.substr(at + marker.size())));
}

}  // namespace kolvex::testing
