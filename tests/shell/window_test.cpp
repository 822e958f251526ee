#include <gtest/gtest.h>

#include <ostream>

#include "shell/window.h"

namespace kolvex {
namespace {

struct PlaceWindowCase {
  Rect freeArea;
  int w, h;
  Rect expected;
};

std::ostream& operator<<(std::ostream& out, const PlaceWindowCase& c) {
  return out << c.w << "x" << c.h << " in " << c.freeArea.w << "x" << c.freeArea.h << "+"
             << c.freeArea.x << "+" << c.freeArea.y;
}

class PlaceWindowTest : public ::testing::TestWithParam<PlaceWindowCase> {};

TEST_P(PlaceWindowTest, CentredAcrossAThirdDown) {
  const PlaceWindowCase& c = GetParam();
  const Rect at = placeWindow(c.freeArea, c.w, c.h);
  EXPECT_EQ(at, c.expected) << at.x << "," << at.y << " " << at.w << "x" << at.h;
}

INSTANTIATE_TEST_SUITE_P(
    Monitors, PlaceWindowTest,
    ::testing::Values(PlaceWindowCase{{0, 0, 1024, 768}, 200, 400, {412, 122, 200, 400}},
                      // A panel at the top: the free area starts below it.
                      PlaceWindowCase{{0, 32, 1024, 736}, 200, 400, {412, 144, 200, 400}},
                      // The second of two monitors, to the right of the first.
                      PlaceWindowCase{{1920, 0, 2560, 1440}, 400, 800, {3000, 213, 400, 800}},
                      // Taller than the free area: the title bar stays on the screen.
                      PlaceWindowCase{{0, 0, 1024, 768}, 400, 800, {312, 0, 400, 800}}));

}  // namespace
}  // namespace kolvex
