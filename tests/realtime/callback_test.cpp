// The device callback's path takes no lock and allocates nothing: the mixer runs on a
// "device" thread over the game's embedded sounds, as SDL's callback runs it, while the
// real decoder thread decodes and the game thread plays, pauses and rewinds at random,
// and every call the device thread makes into the C library's allocation and locking
// functions is counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "audio_rig.h"
#include "counting.h"
#include "shell/audio/audio_context.h"

namespace kolvex {
namespace {

using namespace std::chrono_literals;
using testing::Calls;

TEST(CallbackPath, TheStandInsSeeWhatTheyCount) {
  // Without this the test below could pass for a counter that counts nothing.
  std::mutex mutex;
  testing::startCounting();
  int* allocated = new int(1);
  // Seen to escape, so the compiler cannot drop the pair.
  asm volatile("" : : "r"(allocated) : "memory");
  delete allocated;
  {
    const std::lock_guard lock(mutex);
  }
  const Calls calls = testing::stopCounting();
  EXPECT_EQ(calls.allocations, 1);
  EXPECT_EQ(calls.frees, 1);
  EXPECT_EQ(calls.locks, 1);
}

TEST(CallbackPath, TakesNoLockAndAllocatesNothingWhileTheOtherThreadsWork) {
  // The theme with small buffers, so that its ring wraps and its decoder starts over many
  // times a second; the others as the game makes them.
  AudioRig::Options options;
  options.sizes[startSound] = {.headFrames = 4096, .aheadFrames = 8192, .chunkFrames = 1024};
  Result<std::unique_ptr<AudioRig>> opened = AudioRig::Open(std::move(options));
  ASSERT_TRUE(opened.Ok()) << opened.Error();
  AudioRig& rig = *opened.Value();

  std::atomic<bool> stop{false};
  Calls calls;
  long blocks = 0, heard = 0;
  std::thread device([&] {
    std::vector<std::int16_t> block(AudioContext::bufferFrames * 2);
    while (!stop.load()) {
      testing::startCounting();
      rig.Mix(block);
      const Calls now = testing::stopCounting();
      calls.allocations += now.allocations;
      calls.frees += now.frees;
      calls.locks += now.locks;
      ++blocks;
      heard += std::any_of(block.begin(), block.end(), [](std::int16_t v) { return v != 0; });
      std::this_thread::sleep_for(3ms);
    }
  });

  // The game's calls, at random: restarts of every kind, the collision sound again and
  // again (each run ending by itself), pauses and resumes.
  constexpr CallShare shares[] = {{GameCall::rewindAndPlay, 30},
                                  {GameCall::pause, 15},
                                  {GameCall::play, 30},
                                  {GameCall::rewind, 10},
                                  {GameCall::isPlaying, 15}};
  RandomGameCalls game(rig.Sounds(), 20261216, shares);
  const auto end = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < end) {
    game.Next();
    std::this_thread::sleep_for(2ms);
  }
  stop = true;
  device.join();

  EXPECT_EQ(calls.allocations, 0) << "allocations on the device thread";
  EXPECT_EQ(calls.frees, 0) << "frees on the device thread";
  EXPECT_EQ(calls.locks, 0) << "locks taken on the device thread";
  // And the path was really walked: blocks mixed, with sound in them.
  EXPECT_GT(blocks, 100);
  EXPECT_GT(heard, blocks / 4);
  for (const StreamPlayer* p : rig.Sounds()) EXPECT_EQ(p->Error(), "");
}

}  // namespace
}  // namespace kolvex
