#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "shell/video_drivers.h"
#include "shell/window.h"
#include "shell/window_scale.h"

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

struct ReportedScale {
  double reported;
  double used;
};

class UsableScaleTest : public ::testing::TestWithParam<ReportedScale> {};

TEST_P(UsableScaleTest, KeepsWhatADesktopCanMeanAndCountsTheRestAsUnset) {
  EXPECT_EQ(usableScale(GetParam().reported), GetParam().used) << GetParam().reported;
}

INSTANTIATE_TEST_SUITE_P(
    Figures, UsableScaleTest,
    ::testing::Values(ReportedScale{1, 1}, ReportedScale{1.5, 1.5}, ReportedScale{2, 2},
                      ReportedScale{5, 5},
                      // Below 1: the pixels stay whole.
                      ReportedScale{0.75, 1}, ReportedScale{1.0 / 96, 1},
                      // Absurd, non-finite, zero or negative: unset.
                      ReportedScale{5.01, 1}, ReportedScale{3932.0 / 96, 1}, ReportedScale{1e9, 1},
                      ReportedScale{0, 1}, ReportedScale{-2, 1},
                      ReportedScale{std::numeric_limits<double>::infinity(), 1},
                      ReportedScale{std::numeric_limits<double>::quiet_NaN(), 1},
                      ReportedScale{1e-300, 1}));

struct FitCase {
  double scale;
  int areaW, areaH, frameW, frameH;
  double expected;
};

std::ostream& operator<<(std::ostream& out, const FitCase& c) {
  return out << c.scale << " in " << c.areaW << "x" << c.areaH << " with a frame of " << c.frameW
             << "x" << c.frameH;
}

class FittingScaleTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(FittingScaleTest, TakesTheLargestScaleThatFits) {
  const FitCase& c = GetParam();
  EXPECT_EQ(fittingScale(c.scale, c.areaW, c.areaH, c.frameW, c.frameH), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Screens, FittingScaleTest,
    ::testing::Values(FitCase{2, 1280, 1024, 0, 0, 2},  // fits as it is
                      FitCase{2, 640, 480, 0, 0, 1},    // 400 x 800 on 640 x 480
                      FitCase{3, 1920, 1040, 0, 0, 2},  // 1200 high does not fit; 800 does
                      FitCase{2.5, 1920, 1040, 0, 0, 2.5},
                      FitCase{2.75, 1920, 1080, 0, 0, 2},  // the whole factor under it
                      FitCase{1.5, 640, 480, 0, 0, 1},
                      FitCase{2, 1920, 800, 0, 0, 2},     // exactly 800 high fits at 2...
                      FitCase{2, 1920, 800, 0, 30, 1},    // ...but not with a title bar
                      FitCase{2, 1920, 830, 8, 30, 2},    // 808 x 830 with its frame
                      FitCase{1, 320, 240, 0, 0, 1},      // never below 1
                      FitCase{4, 1000, 3000, 0, 0, 4}));  // height is not all: 800 wide fits

struct DriverCase {
  std::string name;
  WaylandEnvironment environment;
  std::vector<std::string> expected;
};

std::ostream& operator<<(std::ostream& out, const DriverCase& c) {
  return out << c.name;
}

class VideoDriversTest : public ::testing::TestWithParam<DriverCase> {};

TEST_P(VideoDriversTest, LeavesOutDriversThatCannotShowTheWindow) {
  const std::vector<std::string> available = {"x11",       "wayland", "KMSDRM",
                                              "offscreen", "dummy",   "evdev"};
  EXPECT_EQ(videoDriversToTry(available, GetParam().environment), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Environments, VideoDriversTest,
    ::testing::Values(
        DriverCase{"RuntimeDir", {"/run/user/1000", "", ""}, {"x11", "wayland", "KMSDRM"}},
        DriverCase{"NothingForWayland", {"", "", ""}, {"x11", "KMSDRM"}},
        DriverCase{"RelativeDisplayOnly", {"", "wayland-0", ""}, {"x11", "KMSDRM"}},
        DriverCase{"AbsoluteDisplay", {"", "/run/w/wayland-0", ""}, {"x11", "wayland", "KMSDRM"}},
        DriverCase{"Socket", {"", "", "5"}, {"x11", "wayland", "KMSDRM"}}),
    [](const auto& test) { return test.param.name; });

// SDL matches a driver's name in any case, so SDL_VIDEODRIVER=X11 runs x11, which must
// then get x11's scale and loss; a name that only shares a start with a driver's is
// another driver, which the game knows nothing of but still tries.
TEST(VideoDriverTest, FindsItsRowByNameInAnyCaseAndNoOtherRow) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"x11", "x11"}, {"X11", "x11"}, {"WayLand", "wayland"}, {"kmsdrm", "KMSDRM"}, {"x1", ""},
      {"x11x", ""},   {"", ""},       {"vivante", ""}};
  for (const auto& [name, row] : cases) {
    EXPECT_EQ(videoDriver(name).name, row) << name;
  }
  const VideoDriver& unknown = videoDriver("vivante");
  EXPECT_TRUE(unknown.showsWindow);
  EXPECT_EQ(unknown.sizing, WindowSizing::pixels);
  EXPECT_EQ(unknown.scale, ScaleSource::none);
  EXPECT_EQ(unknown.loss, LossSignal::never);
  EXPECT_EQ(videoDriversToTry({"vivante", "dummy"}, {}), std::vector<std::string>{"vivante"});
}

}  // namespace
}  // namespace kolvex
