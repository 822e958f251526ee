/*
 * Checks the fatal line's exact text, then matches the pattern built from one sample date against
 * lines with other dates, messages and layouts.
 */
#include <gtest/gtest.h>

#include <regex>

#include "fatal_line.h"
#include "shell/fatal.h"

namespace kolvex::testing {
namespace {

TEST(FatalLineTest, StampsTheLocalTimeInFixedWidthsBeforeTheMessage) {
  EXPECT_EQ(fatalLine({2024, 3, 7, 9, 5, 1}, "Failed to open audio device: none"),
            "2024/03/07 09:05:01 Failed to open audio device: none\n");
  // The year 987 is padded to 0987, and an empty message keeps the space before the newline.
  EXPECT_EQ(fatalLine({987, 12, 31, 23, 59, 59}, ""), "0987/12/31 23:59:59 \n");
}

// The pattern the tests of whole programs match their standard error against.
TEST(FatalLineTest, PatternTakesOneFatalLineOfTheMessageAtAnyTime) {
  const std::regex pattern = fatalLinePattern("Lost the (connection|link)");
  for (const LocalTime t : {LocalTime{2024, 3, 7, 9, 5, 1}, LocalTime{1999, 12, 31, 23, 59, 59}}) {
    EXPECT_TRUE(std::regex_match(fatalLine(t, "Lost the connection"), pattern));
    EXPECT_TRUE(std::regex_match(fatalLine(t, "Lost the link"), pattern));
    EXPECT_FALSE(std::regex_match(fatalLine(t, "Lost the display"), pattern));
    // regex_match must take the whole string, so text after the newline fails.
    EXPECT_FALSE(std::regex_match(fatalLine(t, "Lost the link") + "more\n", pattern));
  }
  EXPECT_FALSE(std::regex_match("Lost the link\n", pattern));
  // The pattern wants two digits for the month, so 3 fails where 03 passes.
  EXPECT_FALSE(std::regex_match("2024/3/7 9:05:01 Lost the link\n", pattern));
  EXPECT_FALSE(std::regex_match("2024-03-07 09:05:01 Lost the link\n", pattern));
}

}  // namespace
}  // namespace kolvex::testing
