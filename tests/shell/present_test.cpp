#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "shell/canvas_placement.h"
#include "shell/renderer_presenter.h"
#include "shell/surface_drawing.h"

namespace kolvex {
namespace {

struct PlaceCase {
  int outW, outH;
  CanvasPlacement expected;
};

std::ostream& operator<<(std::ostream& out, const PlaceCase& c) {
  return out << c.outW << "x" << c.outH;
}

class PlaceCanvasTest : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(PlaceCanvasTest, ScalesUniformlyAndCentres) {
  const PlaceCase& c = GetParam();
  const CanvasPlacement p = placeCanvas(200, 400, c.outW, c.outH);
  EXPECT_EQ(p.x, c.expected.x);
  EXPECT_EQ(p.y, c.expected.y);
  EXPECT_EQ(p.w, c.expected.w);
  EXPECT_EQ(p.h, c.expected.h);
  EXPECT_EQ(p.factor, c.expected.factor);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, PlaceCanvasTest,
    ::testing::Values(PlaceCase{200, 400, {0, 0, 200, 400, 1}},
                      PlaceCase{400, 800, {0, 0, 400, 800, 2}},
                      PlaceCase{500, 800, {50, 0, 400, 800, 2}},   // bars left and right
                      PlaceCase{400, 900, {0, 50, 400, 800, 2}},   // bars above and below
                      PlaceCase{300, 600, {0, 0, 300, 600, 0}},    // 1.5: no whole factor
                      PlaceCase{199, 400, {0, 1, 199, 398, 0}},    // just short of 1
                      PlaceCase{799, 1600, {0, 1, 799, 1598, 0}},  // just short of 4
                      PlaceCase{0, 0, {0, 0, 0, 0, 0}}));

// A small picture with a different colour in every pixel, presented into surfaces of
// several pixel layouts and sizes, then read back pixel by pixel.
constexpr int srcW = 5, srcH = 10, srcStride = 7;

struct PresentCase {
  std::string name;
  std::uint32_t format;
  int outW, outH;
};

std::ostream& operator<<(std::ostream& out, const PresentCase& c) {
  return out << c.name;
}

class PresentTest : public ::testing::TestWithParam<PresentCase> {
 protected:
  void SetUp() override {
    // Pixels past the row's end (stride > width) must never show.
    source_.assign(srcStride * srcH, 0xFFFF00FF);
    for (int y = 0; y < srcH; ++y) {
      for (int x = 0; x < srcW; ++x) {
        source_[y * srcStride + x] = 0xFF000000u | std::uint32_t(40 * x + 10) << 16 |
                                     std::uint32_t(20 * y + 30) << 8 | std::uint32_t(7 * (x + y));
      }
    }
    const PresentCase& c = GetParam();
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, c.outW, c.outH, 0, c.format);
    ASSERT_NE(surface_, nullptr) << SDL_GetError();
    // Whatever was there before must be overwritten, bars included.
    SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 9, 99, 199));
  }
  void TearDown() override { SDL_FreeSurface(surface_); }

  Frame Source() const { return {source_.data(), srcW, srcH, srcStride}; }

  SDL_Color At(int x, int y) const {
    const auto* p = static_cast<const std::uint8_t*>(surface_->pixels) + y * surface_->pitch +
                    x * surface_->format->BytesPerPixel;
    std::uint32_t value = 0;
    switch (surface_->format->BytesPerPixel) {
      case 2:
        value = *reinterpret_cast<const std::uint16_t*>(p);
        break;
      case 3:
        value = SDL_BYTEORDER == SDL_LIL_ENDIAN ? p[0] | p[1] << 8 | p[2] << 16
                                                : p[2] | p[1] << 8 | p[0] << 16;
        break;
      default:
        value = *reinterpret_cast<const std::uint32_t*>(p);
    }
    SDL_Color c{};
    SDL_GetRGB(value, surface_->format, &c.r, &c.g, &c.b);
    return c;
  }

  // What the surface can hold of a source pixel (a 16-bit surface drops low bits).
  SDL_Color Stored(std::uint32_t argb) const {
    const std::uint32_t mapped = SDL_MapRGB(surface_->format, std::uint8_t(argb >> 16),
                                            std::uint8_t(argb >> 8), std::uint8_t(argb));
    SDL_Color c{};
    SDL_GetRGB(mapped, surface_->format, &c.r, &c.g, &c.b);
    return c;
  }

  static bool Same(SDL_Color a, SDL_Color b) { return a.r == b.r && a.g == b.g && a.b == b.b; }

  void ExpectPicture() const;

  std::vector<std::uint32_t> source_;
  SDL_Surface* surface_ = nullptr;
};

std::string describe(SDL_Color c) {
  char text[16];
  std::snprintf(text, sizeof text, "(%d,%d,%d)", c.r, c.g, c.b);
  return text;
}

// Every pixel of the surface comes from its source pixel, or is black outside the picture.
void PresentTest::ExpectPicture() const {
  const CanvasPlacement p = placeCanvas(srcW, srcH, surface_->w, surface_->h);
  ASSERT_GT(p.w, 0);
  int wrong = 0;
  for (int y = 0; y < surface_->h && wrong < 5; ++y) {
    for (int x = 0; x < surface_->w && wrong < 5; ++x) {
      const SDL_Color got = At(x, y);
      const bool inside = x >= p.x && x < p.x + p.w && y >= p.y && y < p.y + p.h;
      if (!inside) {
        if (!Same(got, SDL_Color{0, 0, 0, 255})) {
          ++wrong;
          ADD_FAILURE() << "bar pixel (" << x << "," << y << ") is " << describe(got);
        }
        continue;
      }
      // Nearest source pixel; off a whole factor either neighbour is fair.
      const double sx = double(x - p.x) * srcW / p.w, sy = double(y - p.y) * srcH / p.h;
      bool matches = false;
      for (int dy = -1; dy <= 1 && !matches; ++dy) {
        for (int dx = -1; dx <= 1 && !matches; ++dx) {
          if (p.factor != 0 && (dx != 0 || dy != 0)) continue;
          const int ix = int(sx) + dx, iy = int(sy) + dy;
          if (ix < 0 || iy < 0 || ix >= srcW || iy >= srcH) continue;
          matches = Same(got, Stored(source_[iy * srcStride + ix]));
        }
      }
      if (!matches) {
        ++wrong;
        ADD_FAILURE() << "pixel (" << x << "," << y << ") is " << describe(got) << ", source pixel "
                      << int(sx) << "," << int(sy) << " is "
                      << describe(Stored(source_[int(sy) * srcStride + int(sx)]));
      }
    }
  }
}

TEST_P(PresentTest, IntoTheSurface) {
  SurfaceDrawing drawing;
  // Twice: the second frame must not depend on what the first left behind.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(drawing.Draw(Source(), surface_)) << SDL_GetError();
  ExpectPicture();
}

// SDL's software renderer drawing into the surface stands in for a window's renderer: the
// same calls, read back pixel by pixel.
TEST_P(PresentTest, ThroughARenderer) {
  SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(surface_);
  ASSERT_NE(renderer, nullptr) << SDL_GetError();
  {
    RendererPresenter presenter(renderer);
    for (int i = 0; i < 2; ++i) {
      const Result<void> presented = presenter.Show(Source());
      ASSERT_TRUE(presented.Ok()) << presented.Error();
    }
    // A device reset drops the texture; the next frame makes it again.
    presenter.Forget();
    SDL_FillRect(surface_, nullptr, SDL_MapRGB(surface_->format, 9, 99, 199));
    const Result<void> presented = presenter.Show(Source());
    ASSERT_TRUE(presented.Ok()) << presented.Error();
  }
  ExpectPicture();
  SDL_DestroyRenderer(renderer);
}

INSTANTIATE_TEST_SUITE_P(
    Surfaces, PresentTest,
    ::testing::Values(PresentCase{"Xrgb8888Exact", SDL_PIXELFORMAT_XRGB8888, 5, 10},
                      PresentCase{"Xrgb8888Doubled", SDL_PIXELFORMAT_XRGB8888, 10, 20},
                      PresentCase{"Xrgb8888TripledWithBars", SDL_PIXELFORMAT_XRGB8888, 19, 34},
                      PresentCase{"Argb8888Doubled", SDL_PIXELFORMAT_ARGB8888, 10, 20},
                      PresentCase{"Xbgr8888Doubled", SDL_PIXELFORMAT_XBGR8888, 10, 20},
                      PresentCase{"Rgb565TripledWithBars", SDL_PIXELFORMAT_RGB565, 17, 36},
                      PresentCase{"Rgb24DoubledOddPitch", SDL_PIXELFORMAT_RGB24, 11, 20},
                      PresentCase{"Xrgb8888OneAndAHalf", SDL_PIXELFORMAT_XRGB8888, 8, 15},
                      PresentCase{"Rgb565Shrunk", SDL_PIXELFORMAT_RGB565, 4, 9}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace kolvex
