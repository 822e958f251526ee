// The resampler on its own, from the sounds' 48 kHz to the game's 44.1 kHz: tones keep
// their pitch and level, what lies above the new Nyquist frequency is removed rather than
// folded back into the band, nothing else is added, the output lines up with the input,
// and a stream comes out at its exact length, however it is fed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <ostream>
#include <string>
#include <vector>

#include "analysis.h"
#include "shell/audio/resampler.h"
#include "shell/audio/sample_rate.h"

namespace kolvex {
namespace {

constexpr int fromRate = 48000;

std::unique_ptr<Resampler> make() {
  Result<std::unique_ptr<Resampler>> made = Resampler::Make(fromRate, sampleRate);
  EXPECT_TRUE(made.Ok()) << made.Error();
  return made.Ok() ? std::move(made.Value()) : nullptr;
}

// Two channels, each given by `signal(channel, frame)`, `frames` long.
template <typename Signal>
std::vector<float> stereo(std::size_t frames, Signal signal) {
  std::vector<float> out(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    out[2 * i] = float(signal(0, i));
    out[2 * i + 1] = float(signal(1, i));
  }
  return out;
}

// All of `in` through `r` in blocks of `block` frames, the stream ended after the last.
std::vector<float> convert(Resampler& r, const std::vector<float>& in, std::size_t block) {
  std::vector<float> out;
  std::size_t at = 0;
  do {
    const std::size_t n = std::min(block, in.size() / 2 - at);
    const std::span<const float> made =
        r.Convert({in.data() + 2 * at, n * 2}, at + n == in.size() / 2);
    out.insert(out.end(), made.begin(), made.end());
    at += n;
  } while (at < in.size() / 2);
  return out;
}

std::vector<double> channel(const std::vector<float>& interleaved, int which, std::size_t skip) {
  std::vector<double> out;
  for (std::size_t i = 2 * skip + which; i < interleaved.size(); i += 2)
    out.push_back(interleaved[i]);
  return out;
}

struct ToneCase {
  double hz;
  // What a tone of amplitude 1 there becomes: kept at its level within 0.1 dB, or
  // removed, with nothing left of it above `spurDb`. Either way, nothing else below
  // 20 kHz passes `spurDb`.
  bool kept;
};

void PrintTo(const ToneCase& c, std::ostream* os) {
  *os << c.hz << " Hz";
}

class ResampledTone : public ::testing::TestWithParam<ToneCase> {};

// Far below the 16-bit floor: a filter that cuts corners (drop-sample, linear, a short
// window) folds or images tones at -10 to -75 dB.
constexpr double spurDb = -100;

TEST_P(ResampledTone, KeepsItsPitchAndAddsNothingAudible) {
  const ToneCase& c = GetParam();
  auto r = make();
  ASSERT_NE(r, nullptr);
  // A different tone on the right, so that a channel mixed into the other shows.
  const double rightHz = 3000;
  const auto in = stereo(90000, [&](int side, std::size_t i) {
    return std::sin(2 * std::numbers::pi * (side == 0 ? c.hz : rightHz) * double(i) / fromRate);
  });
  // Clear of the filter's start and end.
  std::vector<double> left = channel(convert(*r, in, 4096), 0, 8192);
  left.resize(65536);
  const double level = testing::strongestDb(left, sampleRate, c.hz - 50, c.hz + 50, -1);
  if (c.kept) {
    EXPECT_NEAR(level, 0, 0.1);
    EXPECT_NEAR(testing::measureTone(left, sampleRate, c.hz).peakHz, c.hz, 1);
    EXPECT_LT(testing::strongestDb(left, sampleRate, 0, sampleRate / 2.0, c.hz), spurDb);
  } else {
    EXPECT_LT(testing::strongestDb(left, sampleRate, 0, sampleRate / 2.0, -1), spurDb);
  }
  EXPECT_LT(testing::strongestDb(left, sampleRate, rightHz - 50, rightHz + 50, -1), spurDb)
      << "the right channel's tone on the left";
}

INSTANTIATE_TEST_SUITE_P(
    Sweep, ResampledTone,
    ::testing::Values(ToneCase{50, true}, ToneCase{1000, true}, ToneCase{9999.5, true},
                      ToneCase{17000, true}, ToneCase{19500, true}, ToneCase{20000, true},
                      // Above 22.05 kHz: these would fold back to 21.6, 20.6 and 20.1 kHz.
                      ToneCase{22500, false}, ToneCase{23500, false}, ToneCase{23990, false}),
    [](const auto& test) { return std::to_string(int(test.param.hz)) + "Hz"; });

// A sweep comes out as the same sweep made at the new rate: in time to a small fraction
// of a frame, so not delayed, not stretched, with the channels in place.
TEST(Resampler, LinesUpWithTheInputFromTheFirstFrame) {
  auto r = make();
  ASSERT_NE(r, nullptr);
  const auto sweep = [](double rate, int side, std::size_t i) {
    const double t = double(i) / rate, seconds = 1.0;
    const double f0 = side == 0 ? 200 : 6000, f1 = side == 0 ? 6000 : 300;
    return 0.5 * std::sin(2 * std::numbers::pi * (f0 * t + (f1 - f0) * t * t / (2 * seconds)));
  };
  const auto in =
      stereo(fromRate, [&](int side, std::size_t i) { return sweep(fromRate, side, i); });
  const auto out = convert(*r, in, 1000);
  const auto expected =
      stereo(sampleRate, [&](int side, std::size_t i) { return sweep(sampleRate, side, i); });
  ASSERT_EQ(out.size(), expected.size());
  for (int side = 0; side < 2; ++side) {
    // The first and last few milliseconds hold the filter's ringing at the cut ends.
    std::vector<double> a = channel(expected, side, 200), b = channel(out, side, 200);
    a.resize(a.size() - 400);
    b.resize(a.size());
    // A shift of one frame costs a 6 kHz sweep all but 1 dB of this.
    EXPECT_GT(testing::snrDb(a, b), 60) << "channel " << side;
  }
}

// The length a stream comes out at is the one Total tells beforehand, whatever the
// blocks it is fed in; and after Clear, a stream comes out as from a new resampler.
TEST(Resampler, GivesTheLengthItTellsAndStartsAfreshAfterClear) {
  const struct {
    std::size_t frames, block;
  } cases[] = {{1, 1},       {100, 7},      {4095, 4096},  {4096, 4096},
               {8064, 1153}, {48000, 4096}, {96001, 65536}};
  for (const auto& c : cases) {
    auto r = make();
    ASSERT_NE(r, nullptr);
    const auto in = stereo(
        c.frames, [](int side, std::size_t i) { return 0.3 * std::sin(0.05 * double(i) + side); });
    const std::vector<float> first = convert(*r, in, c.block);
    EXPECT_EQ(std::int64_t(first.size() / 2), Resampler::Total(fromRate, sampleRate, c.frames))
        << c.frames << " frames in blocks of " << c.block;
    EXPECT_EQ(Resampler::Total(fromRate, sampleRate, c.frames),
              std::llround(double(c.frames) * sampleRate / fromRate));
    r->Clear();
    EXPECT_EQ(convert(*r, in, c.block), first) << c.frames << " frames, after Clear";
  }
}

}  // namespace
}  // namespace kolvex
