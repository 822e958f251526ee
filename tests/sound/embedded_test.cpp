// The sound files compiled into the game: each is there under its path, begins with an
// ID3v2.4 tag, holds nothing but MPEG-1 Layer III frames at 48 kHz and at its constant bit
// rate, and decodes, resampled to the game's rate, at about its length.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "portable/mp3_info_header.h"
#include "portable/sound_files.h"
#include "shell/audio/file_tree.h"
#include "shell/audio/mp3_source.h"
#include "shell/audio/sample_rate.h"

namespace kolvex {
namespace {

struct Asset {
  const char* name;
  std::string_view path;
  int kbps;
  double seconds;  // about
};

constexpr int fileRate = 48000;

// What the frames from `at` to the end have in common, or why they have not: each an
// MPEG-1 Layer III frame header at `fileRate` and `kbps`, the frames end to end.
std::string checkFrames(std::span<const unsigned char> file, std::size_t at, int kbps) {
  static constexpr int layer3Kbps[16] = {0,   32,  40,  48,  56,  64,  80,  96,
                                         112, 128, 160, 192, 224, 256, 320, -1};
  static constexpr int mpeg1Rates[4] = {44100, 48000, 32000, -1};
  int frames = 0;
  while (at < file.size()) {
    const std::string where = "frame " + std::to_string(frames) + " at byte " + std::to_string(at);
    if (file.size() - at < 4) return where + ": cut short";
    const unsigned char* h = file.data() + at;
    if (h[0] != 0xff || (h[1] & 0xe0) != 0xe0) return where + ": no frame sync";
    // Version bits 11 (MPEG-1), layer bits 01 (Layer III).
    if ((h[1] & 0x18) != 0x18) return where + ": not MPEG-1";
    if ((h[1] & 0x06) != 0x02) return where + ": not Layer III";
    const int frameKbps = layer3Kbps[h[2] >> 4], rate = mpeg1Rates[(h[2] >> 2) & 3];
    if (rate != fileRate) return where + ": at " + std::to_string(rate) + " Hz";
    if (frameKbps != kbps) return where + ": at " + std::to_string(frameKbps) + " kbit/s";
    at += std::size_t(144000 * frameKbps / rate + ((h[2] >> 1) & 1));
    ++frames;
  }
  if (at != file.size()) return "the last frame runs past the end";
  return frames > 0 ? "" : "no frames";
}

void PrintTo(const Asset& c, std::ostream* os) {
  *os << c.path;
}

class EmbeddedSound : public ::testing::TestWithParam<Asset> {};

TEST_P(EmbeddedSound, IsThereAndDecodes) {
  const Asset& asset = GetParam();
  const Result<std::span<const unsigned char>> read = soundFS.ReadFile(asset.path);
  ASSERT_TRUE(read.Ok()) << read.Error();
  const std::span<const unsigned char> bytes = read.Value();
  ASSERT_GT(bytes.size(), 10u);
  EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), std::string("ID3\x04"));
  const Result<std::unique_ptr<Mp3Source>> source = Mp3Source::Open(bytes, sampleRate);
  ASSERT_TRUE(source.Ok()) << source.Error();
  EXPECT_EQ(checkFrames(bytes, audioStart(bytes), asset.kbps), "");
  EXPECT_EQ(source.Value()->FileRate(), fileRate);
  EXPECT_EQ(source.Value()->SampleRate(), sampleRate);
  EXPECT_NEAR(source.Value()->Frames() / double{sampleRate}, asset.seconds, asset.seconds * 0.1);
}

INSTANTIATE_TEST_SUITE_P(Game, EmbeddedSound,
                         ::testing::Values(Asset{"Collide", placeSoundFile, 192, 0.14},
                                           Asset{"Theme", startSoundFile, 128, 92},
                                           Asset{"GameOver", gameOverSoundFile, 128, 218}),
                         [](const auto& test) { return test.param.name; });

TEST(SoundFS, RefusesPathsItDoesNotHold) {
  // Near misses of a path it holds: sounds/NAME.
  const std::string held(placeSoundFile);
  const std::string name = held.substr(held.find('/') + 1);
  const struct {
    std::string path;
    std::string error;
  } cases[] = {
      {"sounds/Nothing.mp3", "open sounds/Nothing.mp3: file does not exist"},
      {name, "open " + name + ": file does not exist"},
      {"/" + held, "open /" + held + ": invalid argument"},
      {"sounds/../" + held, "open sounds/../" + held + ": invalid argument"},
      {"sounds", "read sounds: is a directory"},
  };
  for (const auto& c : cases) {
    const Result<std::span<const unsigned char>> read = soundFS.ReadFile(c.path);
    EXPECT_FALSE(read.Ok()) << c.path;
    EXPECT_EQ(read.Error(), c.error);
  }
}

}  // namespace
}  // namespace kolvex
