// The device callback's path takes no lock and allocates nothing: the mixer runs on a
// "device" thread over the three embedded sounds, as SDL's callback runs it, while the
// real decoder thread decodes and the game thread plays, pauses and rewinds at random,
// and every call the device thread makes into the C library's allocation and locking
// functions is counted.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <random>
#include <string_view>
#include <thread>
#include <vector>

#include "counting.h"
#include "portable/sound_files.h"
#include "shell/audio/audio_context.h"
#include "shell/audio/decoder_thread.h"
#include "shell/audio/file_tree.h"
#include "shell/audio/mixer.h"
#include "shell/audio/mp3_source.h"
#include "shell/audio/sample_rate.h"
#include "shell/audio/stream_player.h"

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
  struct Sound {
    std::string_view path;
    StreamPlayer::Sizes sizes;
  };
  const Sound sounds[] = {
      {placeSoundFile, {}},
      {startSoundFile, {.headFrames = 4096, .aheadFrames = 8192, .chunkFrames = 1024}},
      {gameOverSoundFile, {}},
  };
  std::vector<std::unique_ptr<StreamPlayer>> players;
  std::vector<StreamPlayer*> all;
  for (const Sound& s : sounds) {
    const auto bytes = soundFS.ReadFile(s.path);
    ASSERT_TRUE(bytes.Ok()) << bytes.Error();
    auto source = Mp3Source::Open(bytes.Value(), sampleRate);
    ASSERT_TRUE(source.Ok()) << source.Error();
    players.push_back(StreamPlayer::Create(std::move(source.Value()), s.sizes));
    all.push_back(players.back().get());
  }
  Mixer mixer(all);
  DecoderThread decoder(all);

  std::atomic<bool> stop{false};
  Calls calls;
  long blocks = 0, heard = 0;
  std::thread device([&] {
    std::vector<std::int16_t> block(AudioContext::bufferFrames * 2);
    while (!stop.load()) {
      testing::startCounting();
      mixer.Mix(block);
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
  std::mt19937 random(20261216);
  std::uniform_int_distribution<std::size_t> pick(0, all.size() - 1);
  std::uniform_int_distribution<int> op(0, 99);
  const auto end = std::chrono::steady_clock::now() + 2s;
  while (std::chrono::steady_clock::now() < end) {
    StreamPlayer& p = *all[pick(random)];
    const int o = op(random);
    if (o < 30) {
      p.Rewind();
      p.Play();
    } else if (o < 45) {
      p.Pause();
    } else if (o < 75) {
      p.Play();
    } else if (o < 85) {
      p.Rewind();
    } else {
      (void)p.IsPlaying();
    }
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
  for (const auto& p : players) EXPECT_EQ(p->Error(), "");
}

}  // namespace
}  // namespace kolvex
