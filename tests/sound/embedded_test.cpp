// The sound files compiled into the game: each is there under its path, begins with an
// ID3v2.4 tag, and decodes to 44.1 kHz from 48 kHz at about its length.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <string_view>

#include "portable/sound_files.h"
#include "shell/audio/file_tree.h"
#include "shell/audio/mp3_source.h"
#include "shell/audio/sample_rate.h"

namespace kolvex {
namespace {

struct Asset {
  const char* name;
  std::string_view path;
  double seconds;  // about
};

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
  // At the rate the game plays at: nothing is resampled.
  EXPECT_EQ(source.Value()->FileRate(), sampleRate);
  EXPECT_NEAR(source.Value()->Frames() / double{sampleRate}, asset.seconds, asset.seconds * 0.1);
}

INSTANTIATE_TEST_SUITE_P(Game, EmbeddedSound,
                         ::testing::Values(Asset{"Collide", placeSoundFile, 0.14},
                                           Asset{"Theme", startSoundFile, 92},
                                           Asset{"GameOver", gameOverSoundFile, 218}),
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
