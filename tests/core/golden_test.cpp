#include <gtest/gtest.h>

#include "draw/canvas.h"
#include "image.h"
#include "reference_screens.h"

namespace kolvex::testing {
namespace {

// The three screens drawn from fixed records, pixel for pixel against the committed
// references. After an intended change of the pictures, rerun make_goldens and look.
TEST(GoldenTest, ScreensMatchTheReferenceImages) {
  for (const ReferenceScreen& screen : referenceScreens()) {
    Canvas canvas;
    screen.game.Draw(canvas);
    const Image actual = toImage(canvas);
    const auto expected = referenceImage(screen.name);
    ASSERT_TRUE(expected) << "missing reference image " << referenceImagePath(screen.name);
    ASSERT_EQ(actual.width, expected->width);
    ASSERT_EQ(actual.height, expected->height);
    int differing = 0;
    for (int y = 0; y < actual.height; ++y) {
      for (int x = 0; x < actual.width; ++x) differing += actual.At(x, y) != expected->At(x, y);
    }
    if (differing != 0) {
      const std::string out = ::testing::TempDir() + screen.name + ".actual.ppm";
      writePpm(out, actual);
      ADD_FAILURE() << screen.name << ": " << differing << " pixels differ; drawn image in " << out;
    }
  }
}

}  // namespace
}  // namespace kolvex::testing
