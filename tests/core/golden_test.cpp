#include <gtest/gtest.h>

#include "draw/canvas.h"
#include "image.h"
#include "screens.h"

namespace kolvex::testing {
namespace {

// The three screens drawn from fixed records, pixel for pixel against the committed
// references. After an intended change of the pictures, rerun make_goldens and look.
TEST(GoldenTest, ScreensMatchTheReferenceImages) {
  for (const Screen& screen : referenceScreens()) {
    Canvas canvas;
    screen.game.Draw(canvas);
    const Rgb actual = toRgb(canvas);
    const auto expected = readPpm(std::string(KOLVEX_GOLDEN_DIR) + "/" + screen.name + ".ppm");
    ASSERT_TRUE(expected) << "missing reference image for " << screen.name;
    ASSERT_EQ(actual.width, expected->width);
    ASSERT_EQ(actual.height, expected->height);
    int differing = 0;
    for (std::size_t i = 0; i < actual.pixels.size(); i += 3) {
      differing += actual.pixels[i] != expected->pixels[i] ||
                   actual.pixels[i + 1] != expected->pixels[i + 1] ||
                   actual.pixels[i + 2] != expected->pixels[i + 2];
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
