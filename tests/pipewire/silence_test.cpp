// The dropout counter of the PipeWire test, on made-up recordings and on the title music
// as the game decodes it (which must have no silence the counter would take for one).
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "analysis.h"
#include "portable/sound_files.h"
#include "shell/audio/file_tree.h"
#include "shell/audio/mp3_source.h"
#include "shell/audio/sample_rate.h"
#include "silence_runs.h"

namespace kolvex::testing {
namespace {

constexpr std::int64_t minFrames = 10;

enum class Sides { both, left, right };

// A recording of stretches: a positive length is that many frames of sound, a negative
// one that many of silence. Sound on one side alone (a sound panned hard to it) is still
// sound, not a dropout.
std::vector<std::int16_t> recording(const std::vector<int>& stretches, Sides sound = Sides::both) {
  std::vector<std::int16_t> out;
  for (const int length : stretches) {
    for (int i = 0; i < (length < 0 ? -length : length); ++i) {
      const std::int16_t level = length < 0 ? 0 : static_cast<std::int16_t>(100 + i % 7);
      out.push_back(sound == Sides::right ? 0 : level);
      out.push_back(sound == Sides::left ? 0 : level);
    }
  }
  return out;
}

TEST(SilenceRuns, CountsSilencesBetweenSoundOfAtLeastTheLeastLength) {
  const struct {
    const char* what;
    std::vector<int> stretches;
    Sides sound;
    int count;
    std::int64_t longest;
  } cases[] = {
      {"sound throughout", {500}, Sides::both, 0, 0},
      {"silence before and after the sound", {-300, 500, -300}, Sides::both, 0, 0},
      {"one frame short of the least", {50, -(minFrames - 1), 50}, Sides::both, 0, 0},
      {"the least", {50, -minFrames, 50}, Sides::both, 1, minFrames},
      {"two, the longest kept", {50, -40, 50, -15, 50}, Sides::both, 2, 40},
      {"sound on the left alone", {50, -40, 50}, Sides::left, 1, 40},
      {"sound on the right alone", {50, -40, 50}, Sides::right, 1, 40},
  };
  for (const auto& c : cases) {
    SilenceRuns runs(minFrames);
    runs.Feed(recording(c.stretches, c.sound));
    EXPECT_EQ(runs.Count(), c.count) << c.what;
    EXPECT_EQ(runs.LongestFrames(), c.longest) << c.what;
  }
}

TEST(SilenceRuns, GivesTheSameCountsForARecordingInPieces) {
  const std::vector<std::int16_t> whole = recording({-20, 30, -25, 5, -12, 8, -3});
  SilenceRuns once(minFrames);
  once.Feed(whole);
  for (const std::size_t piece : {2, 6, 14, 22}) {
    SilenceRuns pieces(minFrames);
    for (std::size_t at = 0; at < whole.size(); at += piece) {
      pieces.Feed(std::span(whole).subspan(at, std::min(piece, whole.size() - at)));
    }
    EXPECT_EQ(pieces.Count(), once.Count()) << piece;
    EXPECT_EQ(pieces.LongestFrames(), once.LongestFrames()) << piece;
    EXPECT_EQ(pieces.FramesSinceSound(), once.FramesSinceSound()) << piece;
  }
  EXPECT_EQ(once.Count(), 2);
  // From the first frame of sound to the end, silence at the end included.
  EXPECT_EQ(once.FramesSinceSound(), 30 + 25 + 5 + 12 + 8 + 3);
}

TEST(SilenceRuns, FindsNoneInTheTitleMusicAsDecoded) {
  const Result<std::span<const unsigned char>> file = soundFS.ReadFile(startSoundFile);
  ASSERT_TRUE(file.Ok()) << file.Error();
  Result<std::unique_ptr<Mp3Source>> source = Mp3Source::Open(file.Value(), sampleRate);
  ASSERT_TRUE(source.Ok()) << source.Error();
  SilenceRuns runs(static_cast<std::int64_t>(dropoutMinMs * sampleRate / 1000));
  runs.Feed(readAll(*source.Value()));
  EXPECT_TRUE(runs.Heard());
  EXPECT_EQ(runs.Count(), 0) << "longest " << runs.LongestFrames() << " frames";
}

}  // namespace
}  // namespace kolvex::testing
