// Decoding the fixtures of make_fixtures.py: exact lengths (gapless), alignment, rate
// conversion quality, mono, an ID3v2.4 tag, restarts, and files that are not MP3; and the
// conversion of the decoder's floats to 16-bit samples.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

#include "analysis.h"
#include "shell/audio/mp3_source.h"
#include "shell/audio/to_sample.h"

namespace kolvex {
namespace {

using testing::channelOf;

std::vector<unsigned char> fixture(const std::string& name) {
  std::ifstream in(std::string(KOLVEX_SOUND_DATA) + "/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::unique_ptr<Mp3Source> open(const std::vector<unsigned char>& bytes) {
  Result<std::unique_ptr<Mp3Source>> source = Mp3Source::Open(bytes, 44100);
  EXPECT_TRUE(source.Ok()) << source.Error();
  return source.Ok() ? std::move(source.Value()) : nullptr;
}

// Rounded to the nearest step, halves to even (as the default rounding mode), and
// clipped at both ends of the 16-bit range.
TEST(ToSample, RoundsHalvesToEvenAndClips) {
  constexpr float step = 1.0f / 32768.0f;
  const struct {
    float value;
    int sample;
  } cases[] = {
      {0.0f, 0},          {0.4f * step, 0},         {0.6f * step, 1},     {0.5f * step, 0},
      {1.5f * step, 2},   {2.5f * step, 2},         {-0.5f * step, 0},    {-1.5f * step, -2},
      {-2.5f * step, -2}, {-0.6f * step, -1},       {100.4f * step, 100}, {1000.5f * step, 1000},
      {0.5f, 16384},      {32766.5f * step, 32766}, {1.0f, 32767},        {1.5f, 32767},
      {-1.0f, -32768},    {-1.5f, -32768},          {1e9f, 32767},        {-1e9f, -32768},
  };
  for (const auto& c : cases) EXPECT_EQ(toSample(c.value), c.sample) << c.value / step;
}

struct LengthCase {
  const char* file;
  int fileRate;
  int fileChannels;
  int64_t frames;  // at 44.1 kHz
};

void PrintTo(const LengthCase& c, std::ostream* os) {
  *os << c.file;
}

class Mp3Length : public ::testing::TestWithParam<LengthCase> {};

// The encoder pads both ends; gapless decoding gives back exactly what went in.
TEST_P(Mp3Length, IsExactlyTheSourceLengthAt44100) {
  const LengthCase& c = GetParam();
  const auto bytes = fixture(c.file);
  auto source = open(bytes);
  ASSERT_NE(source, nullptr);
  EXPECT_EQ(source->FileRate(), c.fileRate);
  EXPECT_EQ(source->FileChannels(), c.fileChannels);
  EXPECT_EQ(source->SampleRate(), 44100);
  EXPECT_EQ(source->Frames(), c.frames);
  // Blocks of odd sizes, so that the end falls inside one.
  EXPECT_EQ(testing::readAll(*source, 777).size(), size_t(c.frames) * 2);
  EXPECT_EQ(source->Error(), "");
}

// "chirps_44k.mp3" as "chirps_44k_mp3", for test names.
std::string nameOf(std::string file) {
  std::replace_if(file.begin(), file.end(), [](char c) { return !std::isalnum(c); }, '_');
  return file;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Mp3Length,
                         ::testing::Values(LengthCase{"chirps_44k.mp3", 44100, 2, 12345},
                                           LengthCase{"chirps_44k_id3v24.mp3", 44100, 2, 12345},
                                           LengthCase{"sine1k_48k.mp3", 48000, 2, 22050},
                                           LengthCase{"mono500_32k.mp3", 32000, 1, 11025}),
                         [](const auto& test) { return nameOf(test.param.file); });

TEST(Mp3Source, DecodesEachChannelInPlaceWithNoDelay) {
  const auto bytes = fixture("chirps_44k.mp3");
  auto source = open(bytes);
  ASSERT_NE(source, nullptr);
  const auto stereo = testing::readAll(*source);
  // Sweeps look alike nowhere else, so a shift of even a sample or two, or a swap of the
  // channels, costs most of the match.
  EXPECT_GT(testing::snrDb(testing::chirp(12345, 44100, 200, 2000, 0.5), channelOf(stereo, 0)), 20);
  EXPECT_GT(testing::snrDb(testing::chirp(12345, 44100, 3000, 600, 0.4), channelOf(stereo, 1)), 20);
}

TEST(Mp3Source, SkipsAnId3v24TagAtTheStart) {
  const auto plain = fixture("chirps_44k.mp3");
  const auto tagged = fixture("chirps_44k_id3v24.mp3");
  ASSERT_EQ(std::string(tagged.begin(), tagged.begin() + 4), std::string("ID3\x04"));
  auto a = open(plain), b = open(tagged);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(testing::readAll(*a), testing::readAll(*b));
}

// The decoder never looks at the end for this tag (Mp3Source tells it the size), so it
// meets the tag as it decodes and must still leave it out.
TEST(Mp3Source, LeavesOutAnId3v1TagAtTheEnd) {
  const auto plain = fixture("chirps_44k.mp3");
  auto tagged = plain;
  std::string tag = "TAGchirps";
  tag.resize(128, '\0');
  tagged.insert(tagged.end(), tag.begin(), tag.end());
  auto a = open(plain), b = open(tagged);
  ASSERT_TRUE(a && b);
  EXPECT_EQ(b->Frames(), a->Frames());
  EXPECT_EQ(testing::readAll(*b), testing::readAll(*a));
  EXPECT_EQ(b->Error(), "");
}

TEST(Mp3Source, Resamples48kHzCleanly) {
  const auto bytes = fixture("sine1k_48k.mp3");
  auto source = open(bytes);
  ASSERT_NE(source, nullptr);
  const auto stereo = testing::readAll(*source);
  for (int channel = 0; channel < 2; ++channel) {
    // 16384 frames from the middle, clear of the ends.
    std::vector<double> x = channelOf(stereo, channel);
    x.erase(x.begin(), x.begin() + 2048);
    const testing::ToneSpectrum s = testing::measureTone(x, 44100, 1000);
    EXPECT_NEAR(s.peakHz, 1000, 3);
    EXPECT_LT(s.restDb, -60) << "everything but the tone, channel " << channel;
    RecordProperty("rest_db_" + std::to_string(channel), std::to_string(s.restDb));
    RecordProperty("worst_spur_db_" + std::to_string(channel), std::to_string(s.worstSpurDb));
    std::printf("1 kHz at 48 kHz -> 44.1 kHz, channel %d: rest %.1f dB, worst spur %.1f dB\n",
                channel, s.restDb, s.worstSpurDb);
  }
}

TEST(Mp3Source, PlaysAMonoFileOnBothChannelsAtItsPitch) {
  const auto bytes = fixture("mono500_32k.mp3");
  auto source = open(bytes);
  ASSERT_NE(source, nullptr);
  const auto stereo = testing::readAll(*source);
  ASSERT_EQ(stereo.size(), 11025u * 2);
  // The one sound on both: the resampler may round the two channels a bit apart (libsyn123
  // 1.33 does at some frames), but no more.
  for (size_t i = 0; i < stereo.size(); i += 2) {
    ASSERT_LE(std::abs(stereo[i] - stereo[i + 1]), 2) << "frame " << i / 2;
  }
  for (int channel = 0; channel < 2; ++channel) {
    const testing::ToneSpectrum s = testing::measureTone(channelOf(stereo, channel), 44100, 500);
    EXPECT_NEAR(s.peakHz, 500, 6) << "channel " << channel;
    EXPECT_LT(s.restDb, -40) << "channel " << channel;
  }
}

class Mp3Restart : public ::testing::TestWithParam<const char*> {};

// Restarting part-way gives the very samples of a first run, with the resampler's
// history cleared as well.
TEST_P(Mp3Restart, RepeatsTheFirstRunExactly) {
  const auto bytes = fixture(GetParam());
  auto fresh = open(bytes), reused = open(bytes);
  ASSERT_TRUE(fresh && reused);
  std::vector<int16_t> part(2 * 5000);
  reused->Read(part);
  ASSERT_TRUE(reused->Restart());
  EXPECT_EQ(testing::readAll(*reused, 1234), testing::readAll(*fresh, 4096));
}

INSTANTIATE_TEST_SUITE_P(Fixtures, Mp3Restart,
                         ::testing::Values("chirps_44k.mp3", "sine1k_48k.mp3", "mono500_32k.mp3"),
                         [](const auto& test) { return nameOf(test.param); });

// What a file that is no playable MP3 gives, and the reason the opening must name.
struct Refusal {
  std::vector<unsigned char> bytes;
  std::string reason;
};

struct BadCase {
  const char* name;
  Refusal (*make)();
};

void PrintTo(const BadCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<unsigned char> garbage() {
  std::vector<unsigned char> bytes(20000);
  uint32_t state = 12345;
  for (auto& b : bytes)
    b = static_cast<unsigned char>((state = state * 1664525 + 1013904223) >> 24);
  return bytes;
}

Refusal noFrame(std::vector<unsigned char> bytes) {
  return {std::move(bytes), "no MPEG audio frame found"};
}

// The first share of a fixture: the reason counts the bytes there and the whole file's.
Refusal cutShort(const std::string& file, double share) {
  auto bytes = fixture(file);
  const size_t whole = bytes.size();
  bytes.resize(size_t(whole * share));
  return {bytes, "cut short: " + std::to_string(bytes.size()) + " of its " + std::to_string(whole) +
                     " bytes are there"};
}

class Mp3Refused : public ::testing::TestWithParam<BadCase> {};

TEST_P(Mp3Refused, FailsToOpenNamingTheReason) {
  const Refusal refusal = GetParam().make();
  const Result<std::unique_ptr<Mp3Source>> source = Mp3Source::Open(refusal.bytes, 44100);
  ASSERT_FALSE(source.Ok());
  EXPECT_EQ(source.Error(), refusal.reason);
}

INSTANTIATE_TEST_SUITE_P(
    Files, Mp3Refused,
    ::testing::Values(
        BadCase{"Empty", [] { return noFrame({}); }},
        BadCase{"Garbage", [] { return noFrame(garbage()); }},
        BadCase{"Text", [] { return noFrame(std::vector<unsigned char>(3000, 'x')); }},
        BadCase{"TruncatedAudio", [] { return cutShort("chirps_44k.mp3", 0.6); }},
        BadCase{"TruncatedInTheLastFrame", [] { return cutShort("sine1k_48k.mp3", 0.99); }},
        BadCase{"TruncatedInsideTheTag",
                [] {
                  auto bytes = fixture("chirps_44k_id3v24.mp3");
                  bytes.resize(bytes.size() / 20);
                  return Refusal{bytes, "cut short in its ID3v2 tag"};
                }}),
    [](const ::testing::TestParamInfo<BadCase>& test) { return test.param.name; });

}  // namespace
}  // namespace kolvex
