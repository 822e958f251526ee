#include "portable/tick_clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

namespace kolvex {
namespace {

constexpr Instant start = 5 * nanosecondsPerSecond;

// An instant given in ticks (1/60 s) after start.
Instant atTick(double t) {
  return start + static_cast<Instant>(std::floor(t * nanosecondsPerSecond / ticksPerSecond));
}

struct Frames {
  std::string name;
  std::vector<double> at;  // frame instants, in ticks after start
  std::vector<int> ticks;  // the ticks each frame should run
};

std::ostream& operator<<(std::ostream& out, const Frames& f) {
  return out << f.name;
}

class TickDecisionTest : public ::testing::TestWithParam<Frames> {};

TEST_P(TickDecisionTest, RunsTheTicksThatFellDue) {
  const Frames& f = GetParam();
  ASSERT_EQ(f.at.size(), f.ticks.size());
  TickClock clock;
  for (std::size_t i = 0; i < f.at.size(); ++i) {
    const TickDecision d = decideTicks(clock, atTick(f.at[i]));
    EXPECT_EQ(d.ticks, f.ticks[i]) << "frame " << i << " at tick " << f.at[i];
    clock = d.clock;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Frames, TickDecisionTest,
    ::testing::Values(
        Frames{"Steady", {0, 1.01, 2.01, 3.01, 4.01, 5.01, 6.01}, {1, 1, 1, 1, 1, 1, 1}},
        // Frames that come a little early or late still average one tick each.
        Frames{"Jittery", {0, 1.2, 1.9, 3.1, 3.95, 5.1, 6.02}, {1, 1, 0, 2, 0, 2, 1}},
        Frames{"Early", {0, 0.5, 0.99, 1.01}, {1, 0, 0, 1}},
        Frames{"LateFrames", {0, 1.01, 3.2, 6.3, 10.5, 11.01}, {1, 1, 2, 3, 4, 1}},
        // Almost five ticks late: four now, the fifth on the next frame.
        Frames{"BurstOfFiveCappedAtFour", {0, 1.01, 6.9, 7.01, 8.01}, {1, 1, 4, 2, 1}},
        // Exactly five ticks behind is not yet a stall.
        Frames{"FiveBehindIsCaughtUp", {0, 1.01, 7, 8.01}, {1, 1, 4, 3}},
        Frames{"JustOverFiveBehindIsAStall", {0, 1.01, 7.2, 8.1, 9.01}, {1, 1, 1, 0, 1}},
        // One second without a frame: one tick, then 60 a second again from there.
        Frames{"OneSecondStall",
               {0, 1.01, 2.01, 62.5, 63.51, 64.51, 65.51, 66.3, 67.9},
               {1, 1, 1, 1, 1, 1, 1, 0, 2}},
        Frames{"ClockStandsStill", {0, 0, 0, 0}, {1, 0, 0, 0}},
        Frames{"StandsStillAfterRunning", {0, 1.01, 2.01, 2.01, 2.01, 3.01}, {1, 1, 1, 0, 0, 1}},
        Frames{"ClockStepsBack", {0, 1.01, 2.01, 0.5, 3.01}, {1, 1, 1, 0, 1}}),
    [](const auto& test) { return test.param.name; });

// Waking exactly at each deadline runs one tick per frame, and the deadlines do not drift
// from 60 a second, although 1/60 s is no whole number of nanoseconds.
TEST(TickDeadlineTest, SixHundredTicksTakeTenSeconds) {
  TickClock clock = decideTicks({}, start).clock;
  for (int i = 1; i < 600; ++i) {
    const Instant now = nextTickAt(clock);
    ASSERT_GT(now, start);
    const TickDecision d = decideTicks(clock, now);
    ASSERT_EQ(d.ticks, 1) << "tick " << i;
    clock = d.clock;
  }
  EXPECT_EQ(nextTickAt(clock), start + 10 * nanosecondsPerSecond);
}

TEST(TickDeadlineTest, NextTickIsOneTickAfterAStall) {
  const TickClock running = decideTicks(decideTicks({}, start).clock, atTick(1.01)).clock;
  const Instant late = atTick(100);
  const TickDecision d = decideTicks(running, late);
  ASSERT_EQ(d.ticks, 1);
  EXPECT_EQ(nextTickAt(d.clock),
            late + (nanosecondsPerSecond + ticksPerSecond - 1) / ticksPerSecond);
}

}  // namespace
}  // namespace kolvex
