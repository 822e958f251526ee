// The three players on the embedded sounds, fed by the real decoder thread and pulled by
// an "audio thread" that calls the mixer as SDL's callback does, while the game thread
// hammers them with play, pause, rewind and is-playing in a random order.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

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

struct Sound {
  std::string_view path;
  StreamPlayer::Sizes sizes;
};

class AudioThreads : public testing::Test {
 protected:
  void SetUp() override {
    // The theme with small buffers, so that the decoder wraps its ring and restarts from
    // the head many times a second; the others as the game makes them.
    const Sound sounds[] = {
        {placeSoundFile, {}},
        {startSoundFile, {.headFrames = 4096, .aheadFrames = 8192, .chunkFrames = 1024}},
        {gameOverSoundFile, {}},
    };
    for (const Sound& s : sounds) {
      const Result<std::span<const unsigned char>> bytes = soundFS.ReadFile(s.path);
      ASSERT_TRUE(bytes.Ok()) << bytes.Error();
      Result<std::unique_ptr<Mp3Source>> source = Mp3Source::Open(bytes.Value(), sampleRate);
      ASSERT_TRUE(source.Ok()) << s.path << ": " << source.Error();
      players_.push_back(StreamPlayer::Create(std::move(source.Value()), s.sizes));
    }
    for (int i = 0; i < 2; ++i) {
      loud_.push_back(StreamPlayer::Create(std::make_unique<LoudSource>(), {}));
    }
    std::vector<StreamPlayer*> all;
    for (auto& p : players_) all.push_back(p.get());
    for (auto& p : loud_) all.push_back(p.get());
    mixer_ = std::make_unique<Mixer>(all);
    decoder_ = std::make_unique<DecoderThread>(all);
  }

  // Declared first, gone last: the decoder thread stops before the players go.
  std::vector<std::unique_ptr<StreamPlayer>> players_;
  std::vector<std::unique_ptr<StreamPlayer>> loud_;
  std::unique_ptr<Mixer> mixer_;
  std::unique_ptr<DecoderThread> decoder_;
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
      mixer_->Mix(out);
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

  std::mt19937 random(20240615);
  std::vector<StreamPlayer*> all;
  for (auto& p : players_) all.push_back(p.get());
  std::uniform_int_distribution<size_t> pick(0, all.size() - 1);
  std::uniform_int_distribution<int> op(0, 99);
  std::vector<std::string> problems;
  auto problem = [&](const std::string& what) {
    if (problems.size() < 10) problems.push_back(what);
  };
  uint64_t calls = 0;
  const auto end = Clock::now() + 1500ms;
  for (int round = 0; Clock::now() < end; ++round) {
    // A round of random calls, each checked against what only the game thread can
    // change: a pause is final until the next play; a play of a long sound from its
    // start holds, as nothing else can end it in a round.
    for (int i = 0; i < 100; ++i, ++calls) {
      const size_t which = pick(random);
      StreamPlayer& p = *all[which];
      const int o = op(random);
      if (o < 25) {
        p.Pause();
        if (p.IsPlaying()) problem("playing right after Pause, player " + std::to_string(which));
      } else if (o < 50) {
        p.Rewind();
        p.Play();
        if (which != 0 && !p.IsPlaying()) {
          problem("a long sound not playing right after Rewind and Play, player " +
                  std::to_string(which));
        }
      } else if (o < 70) {
        p.Play();
      } else if (o < 85) {
        p.Rewind();
      } else {
        p.IsPlaying();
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
      for (auto& l : loud_) l->Play();
      std::this_thread::sleep_for(10ms);
      for (auto& l : loud_) l->Pause();
      loudOnly = false;
    }
    // The collision sound, started afresh and left alone, ends by itself and stays
    // ended: play without a rewind does not start it again.
    if (round % 25 == 0) {
      StreamPlayer& collide = *all[0];
      collide.Rewind();
      collide.Play();
      const auto until = Clock::now() + 5s;
      while (collide.IsPlaying() && Clock::now() < until) std::this_thread::sleep_for(1ms);
      if (collide.IsPlaying()) problem("the collision sound never ended");
      collide.Play();
      if (collide.IsPlaying()) problem("an ended sound played again without a rewind");
    }
  }
  stop = true;
  audio.join();

  for (const std::string& p : problems) ADD_FAILURE() << p;
  EXPECT_EQ(notSilent.load(), 0u) << "of " << silentChecked.load()
                                  << " blocks mixed with every player paused";
  EXPECT_GT(silentChecked.load(), 0u) << "no block fell wholly in a paused stretch";
  EXPECT_EQ(badLoud.load(), 0u) << "blocks of two loud streams neither clamped nor silent";
  for (auto& p : players_) EXPECT_EQ(p->Error(), "");
  std::cout << calls << " game-thread calls, " << blocks.load() << " blocks mixed, "
            << silentChecked.load() << " of them with every player paused\n";
}

}  // namespace
}  // namespace kolvex
