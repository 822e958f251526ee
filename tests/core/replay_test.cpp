/*
 * Replays a recorded game through the rig and compares the final record's hash with a stored one.
 * Counts of locks, lines, game overs and restarts, taken from the change across each tick, show
 * that the recording really exercises those paths.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fakes.h"
#include "replay.h"

namespace kolvex::testing {
namespace {

// The recorded game (tools/record_replay.cpp, seed 2026) ends on this record.
constexpr std::uint64_t recordedHash = 0x7b6c7899cef50b25;

Recording loadRecording() {
  std::ifstream in(KOLVEX_REPLAY_FILE);
  std::stringstream text;
  text << in.rdbuf();
  Recording recording;
  // A file that cannot be opened leaves the text empty, which fails here for want of a seed line.
  // ASSERT cannot be used in a function that returns a value.
  EXPECT_TRUE(parseRecording(text.str(), recording)) << KOLVEX_REPLAY_FILE;
  return recording;
}

TEST(ReplayTest, RecordedGameReplaysToTheSameRecord) {
  const Recording recording = loadRecording();
  ASSERT_GT(recording.ticks.size(), 3000u);
  Rig rig(recording.seed);
  int locks = 0, lines = 0, gameOvers = 0, restarts = 0;
  for (std::size_t tick = 0; tick < recording.ticks.size(); ++tick) {
    const Game before = rig.game;
    rig.clock.now = replayInstant(static_cast<std::int64_t>(tick));
    rig.Tick(recording.ticks[tick]);
    const std::int64_t gained = rig.game.score - before.score;
    if (gained > 0) {
      ++locks;
      // A lock earns 5 and each full row 100, so whole-number division drops the 5: 205 gives 2
      // lines. A restart lowers the score and is not counted.
      lines += static_cast<int>(gained / 100);
    }
    gameOvers += before.state == StatePlaying && rig.game.state == StateGameOver;
    restarts += before.state == StateGameOver && rig.game.state == StatePlaying;
  }
  EXPECT_GE(locks, 20);
  EXPECT_GE(lines, 4);
  EXPECT_EQ(gameOvers, 2);
  EXPECT_EQ(restarts, 1);
  EXPECT_EQ(rig.game.state, StateGameOver);
  EXPECT_EQ(hashRecord(rig.game), recordedHash);
}

TEST(ReplayTest, RecordingSurvivesFormatAndParse) {
  const Recording recording = loadRecording();
  Recording again;
  ASSERT_TRUE(parseRecording(formatRecording(recording), again));
  EXPECT_EQ(again.seed, recording.seed);
  EXPECT_EQ(again.ticks, recording.ticks);
  EXPECT_FALSE(parseRecording("seed 1\n3 Q\n", again)) << "unknown key letter";
  EXPECT_FALSE(parseRecording("0 E\n", again)) << "no seed";
}

}  // namespace
}  // namespace kolvex::testing
