// The game's players on the embedded sounds, fed by the real decoder thread and pulled by
// an "audio thread" that calls the mixer as SDL's callback does, while the game thread
// hammers them with play, pause, rewind and is-playing in a random order.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "audio_rig.h"
#include "portable/sound_files.h"
#include "shell/audio/audio_context.h"
#include "shell/audio/sample_rate.h"

namespace kolvex {
namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A constant, loud stream: two of them playing at once overflow 16 bits, so a sum that
// wraps rather than clamps shows as a negative sample.
class LoudSource final : public SampleSource {
 public:
  static constexpr int16_t value = 24000;
  int SampleRate() const override { return sampleRate; }
  size_t Read(std::span<int16_t> out) override {
    std::fill(out.begin(), out.end(), value);
    return out.size() / 2;  // endless
  }
  bool Restart() override { return true; }
  std::string Error() const override { return {}; }
};

class AudioThreads : public testing::Test {
 protected:
  void SetUp() override {
    // The theme with small buffers, so that the decoder wraps its ring and restarts from
    // the head many times a second; the others as the game makes them. Beside them, two
    // loud streams.
    AudioRig::Options options;
    options.sizes[startSound] = {.headFrames = 4096, .aheadFrames = 8192, .chunkFrames = 1024};
    for (int i = 0; i < 2; ++i) options.more.push_back(std::make_unique<LoudSource>());
    Result<std::unique_ptr<AudioRig>> opened = AudioRig::Open(std::move(options));
    ASSERT_TRUE(opened.Ok()) << opened.Error();
    rig_ = std::move(opened.Value());
  }

  std::unique_ptr<AudioRig> rig_;
};

TEST_F(AudioThreads, GameAudioAndDecoderThreadsAgreeOnEveryPlayer) {
  // Odd while the game holds every player paused: a block mixed wholly inside such a
  // stretch (the same odd count before and after it) must be silence.
  std::atomic<uint64_t> quiet{0};
  std::atomic<bool> stop{false};
  std::atomic<uint64_t> blocks{0}, silentChecked{0}, notSilent{0}, badLoud{0};
  std::atomic<bool> loudOnly{false};

  std::thread audio([&] {
    std::vector<int16_t> out(AudioContext::bufferFrames * 2);
    while (!stop.load()) {
      const uint64_t before = quiet.load();
      const bool onlyLoud = loudOnly.load();
      rig_->Mix(out);
      const bool wasQuiet = before % 2 == 1 && quiet.load() == before;
      if (wasQuiet) {
        ++silentChecked;
        if (std::any_of(out.begin(), out.end(), [](int16_t v) { return v != 0; })) ++notSilent;
      }
      // Silence, one loud stream, or both clamped: anything else wrapped or tore.
      if (onlyLoud && loudOnly.load() && std::any_of(out.begin(), out.end(), [](int16_t v) {
            return v != 0 && v != LoudSource::value && v != 32767;
          })) {
        ++badLoud;
      }
      ++blocks;
      // About four times the pace of a real device: more calls, and still the decoder
      // can keep ahead.
      std::this_thread::sleep_for(3ms);
    }
  });

  const std::span<StreamPlayer* const> all = rig_->Sounds();
  constexpr CallShare shares[] = {{GameCall::pause, 25},
                                  {GameCall::rewindAndPlay, 25},
                                  {GameCall::play, 20},
                                  {GameCall::rewind, 15},
                                  {GameCall::isPlaying, 15}};
  RandomGameCalls game(all, 20240615, shares);
  std::vector<std::string> problems;
  auto problem = [&](const std::string& what) {
    if (problems.size() < 10) problems.push_back(what);
  };
  uint64_t calls = 0;
  const auto end = Clock::now() + 1500ms;
  for (int round = 0; Clock::now() < end; ++round) {
    // A round of random calls, each checked against what only the game thread can
    // change: a pause is final until the next play; a play of a long sound (music) from
    // its start holds, as nothing else can end it in a round.
    for (int i = 0; i < 100; ++i, ++calls) {
      const auto [which, call] = game.Next();
      const StreamPlayer& p = *all[which];
      if (call == GameCall::pause && p.IsPlaying()) {
        problem("playing right after Pause, player " + std::to_string(which));
      }
      if (call == GameCall::rewindAndPlay && soundFiles[which].kind == SoundKind::music &&
          !p.IsPlaying()) {
        problem("a long sound not playing right after Rewind and Play, player " +
                std::to_string(which));
      }
    }
    // Whatever plays now is mixed and decoded for a few blocks.
    std::this_thread::sleep_for(4ms);
    if (round % 3 != 0) continue;
    // Every player paused for a moment: the audio thread must hear nothing.
    for (StreamPlayer* p : all) p->Pause();
    ++quiet;
    std::this_thread::sleep_for(5ms);
    for (StreamPlayer* p : all) {
      if (p->IsPlaying()) problem("a paused player started playing by itself");
    }
    ++quiet;
    // Now and then only the two loud streams: their sum must clamp, never wrap.
    if (round % 10 == 3) {
      loudOnly = true;
      for (StreamPlayer* l : rig_->More()) l->Play();
      std::this_thread::sleep_for(10ms);
      for (StreamPlayer* l : rig_->More()) l->Pause();
      loudOnly = false;
    }
    // Each effect (the collision sound), started afresh and left alone, ends by itself
    // and stays ended: play without a rewind does not start it again.
    for (std::size_t role = 0; role < soundCount && round % 25 == 0; ++role) {
      if (soundFiles[role].kind != SoundKind::effect) continue;
      StreamPlayer& effect = *all[role];
      effect.Rewind();
      effect.Play();
      const auto until = Clock::now() + 5s;
      while (effect.IsPlaying() && Clock::now() < until) std::this_thread::sleep_for(1ms);
      if (effect.IsPlaying()) problem(std::string(soundFiles[role].path) + " never ended");
      effect.Play();
      if (effect.IsPlaying()) problem("an ended sound played again without a rewind");
    }
  }
  stop = true;
  audio.join();

  for (const std::string& p : problems) ADD_FAILURE() << p;
  EXPECT_EQ(notSilent.load(), 0u) << "of " << silentChecked.load()
                                  << " blocks mixed with every player paused";
  EXPECT_GT(silentChecked.load(), 0u) << "no block fell wholly in a paused stretch";
  EXPECT_EQ(badLoud.load(), 0u) << "blocks of two loud streams neither clamped nor silent";
  for (const StreamPlayer* p : all) EXPECT_EQ(p->Error(), "");
  std::cout << calls << " game-thread calls, " << blocks.load() << " blocks mixed, "
            << silentChecked.load() << " of them with every player paused\n";
}

}  // namespace
}  // namespace kolvex
