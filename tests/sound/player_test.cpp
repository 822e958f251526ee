// The players and the mixer, pulled by hand with no audio device: every frame of a ramp
// names its place in the stream, so a wrong position shows as a wrong value.
#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "fakes.h"
#include "shell/audio/decoder_thread.h"
#include "shell/audio/mixer.h"
#include "shell/audio/stream_player.h"

namespace kolvex {
namespace {

using testing::RampSource;

// Small sizes so that a test crosses the head, wraps the frames ahead and reaches the end.
constexpr StreamPlayer::Sizes smallSizes{.headFrames = 100, .aheadFrames = 64, .chunkFrames = 16};
constexpr uint64_t streamFrames = 1000;

// A player whose head is decoded, as the decoder thread does first.
std::unique_ptr<StreamPlayer> makePlayer(std::unique_ptr<SampleSource> source,
                                         StreamPlayer::Sizes sizes = smallSizes) {
  auto player = StreamPlayer::Create(std::move(source), sizes);
  player->Refill();
  return player;
}

// Stream values 1, 2, 3, ... for frames 0, 1, 2, ...; 0 for silence.
std::vector<int> values(uint64_t from, uint64_t count) {
  std::vector<int> out;
  for (uint64_t i = 0; i < count; ++i) out.push_back(RampSource::Value(from + i));
  return out;
}
std::vector<int> silence(size_t count) {
  return std::vector<int>(count, 0);
}
std::vector<int> join(std::vector<int> a, const std::vector<int>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The audio thread and the decoder thread, done by hand.
struct Rig {
  std::unique_ptr<StreamPlayer> player;
  Mixer mixer;

  explicit Rig(uint64_t frames = streamFrames, StreamPlayer::Sizes sizes = smallSizes)
      : Rig(std::make_unique<RampSource>(frames), sizes) {}
  explicit Rig(std::unique_ptr<SampleSource> source, StreamPlayer::Sizes sizes = smallSizes)
      : player(makePlayer(std::move(source), sizes)), mixer({player.get()}) {}
  void Decode() {
    while (player->Refill()) {
    }
  }
  // The left channel of the next `frames` frames; the right must mirror it.
  std::vector<int> Pull(size_t frames) {
    std::vector<int16_t> out(frames * 2, 12345);
    mixer.Mix(out);
    std::vector<int> left;
    for (size_t i = 0; i < frames; ++i) {
      EXPECT_EQ(out[2 * i + 1], -out[2 * i]) << "frame " << i;
      left.push_back(out[2 * i]);
    }
    return left;
  }
  // Pulls in blocks no larger than a decoder chunk, decoding before each, as the
  // threads would when the decoder keeps up.
  std::vector<int> PullDecoded(size_t frames) {
    std::vector<int> all;
    while (all.size() < frames) {
      Decode();
      all = join(all, Pull(std::min<size_t>(13, frames - all.size())));
    }
    return all;
  }
};

TEST(StreamPlayer, NewPlayerIsPausedAtTheStart) {
  Rig rig;
  EXPECT_FALSE(rig.player->IsPlaying());
  EXPECT_EQ(rig.Pull(50), silence(50));
  rig.player->Play();
  EXPECT_TRUE(rig.player->IsPlaying());
  EXPECT_EQ(rig.Pull(5), values(0, 5));
}

TEST(StreamPlayer, PlaysEveryFrameOnceThroughHeadAndWrapsThenStopsAtTheEnd) {
  for (const bool tellsLength : {true, false}) {
    SCOPED_TRACE(tellsLength ? "length known" : "end found by the decoder");
    Rig rig(std::make_unique<RampSource>(streamFrames, tellsLength));
    rig.player->Play();
    EXPECT_EQ(rig.PullDecoded(streamFrames + 30), join(values(0, streamFrames), silence(30)));
    EXPECT_EQ(rig.player->LateFrames(), 0u);
    EXPECT_FALSE(rig.player->IsPlaying());
    // It never loops, and play at the end does not bring it back.
    rig.player->Play();
    EXPECT_FALSE(rig.player->IsPlaying());
    EXPECT_EQ(rig.PullDecoded(200), silence(200));
  }
}

TEST(StreamPlayer, StopsOnTheLastFrameOfABlock) {
  Rig rig(100 + 64);
  rig.player->Play();
  rig.Pull(100);
  rig.Decode();
  EXPECT_EQ(rig.Pull(64), values(100, 64));
  EXPECT_FALSE(rig.player->IsPlaying());
}

TEST(StreamPlayer, PauseAndPlayKeepThePosition) {
  Rig rig;
  rig.player->Play();
  rig.PullDecoded(150);  // past the head
  rig.player->Pause();
  EXPECT_FALSE(rig.player->IsPlaying());
  EXPECT_EQ(rig.PullDecoded(300), silence(300));
  rig.player->Play();
  EXPECT_EQ(rig.PullDecoded(400), values(150, 400));
}

TEST(StreamPlayer, WaitsForItsHeadToBeDecoded) {
  auto player = StreamPlayer::Create(std::make_unique<RampSource>(streamFrames), smallSizes);
  Mixer mixer({player.get()});
  player->Play();
  std::vector<int16_t> out(2 * 10, 1);
  mixer.Mix(out);
  EXPECT_EQ(out, std::vector<int16_t>(2 * 10, 0));
  EXPECT_TRUE(player->IsPlaying());
  player->Refill();
  mixer.Mix(out);
  EXPECT_EQ(out[0], RampSource::Value(0));
}

TEST(StreamPlayer, AHeadForTheFirstPlayIsNotDecodedBeforeIt) {
  // Never failing: more good frames than the stream has.
  auto source = std::make_unique<testing::FailingSource>(streamFrames, streamFrames + 1);
  const testing::FailingSource& watched = *source;
  StreamPlayer::Sizes sizes = smallSizes;
  sizes.headOnFirstPlay = true;
  auto player = StreamPlayer::Create(std::move(source), sizes);
  Mixer mixer({player.get()});
  for (int i = 0; i < 3; ++i) EXPECT_FALSE(player->Refill());
  player->Rewind();
  EXPECT_FALSE(player->Refill());
  EXPECT_EQ(watched.Reads(), 0) << "decoded before it was played";

  player->Play();
  std::vector<int16_t> out(2 * 10, 1);
  mixer.Mix(out);
  EXPECT_EQ(out, std::vector<int16_t>(2 * 10, 0)) << "played before its head was decoded";
  EXPECT_EQ(player->LateFrames(), 10u);
  while (player->Refill()) {
  }
  mixer.Mix(out);
  EXPECT_EQ(out[0], RampSource::Value(0));
  EXPECT_EQ(out[2 * 9], RampSource::Value(9));
}

TEST(StreamPlayer, ADecodingErrorIsKeptAndEndsTheDecoding) {
  Rig rig(std::make_unique<testing::FailingSource>(streamFrames, 130));
  EXPECT_FALSE(rig.player->Failed());
  rig.player->Play();
  const std::vector<int> heard = rig.PullDecoded(200);
  EXPECT_TRUE(rig.player->Failed());
  EXPECT_EQ(rig.player->Error(), "bad frame");
  // What was decoded before the error still plays; then the player waits.
  EXPECT_EQ(std::vector<int>(heard.begin(), heard.begin() + 130), values(0, 130));
  EXPECT_FALSE(rig.player->Refill());
}

TEST(StreamPlayer, AHeadThatFailedToDecodeIsNotDecodedAgain) {
  // The error comes inside the head, the decoder's first job for the player.
  auto source = std::make_unique<testing::FailingSource>(streamFrames, 30);
  const testing::FailingSource& watched = *source;
  auto player = StreamPlayer::Create(std::move(source), smallSizes);
  player->Play();
  EXPECT_FALSE(player->Refill());
  EXPECT_TRUE(player->Failed());
  const int reads = watched.Reads();
  for (int i = 0; i < 5; ++i) EXPECT_FALSE(player->Refill());
  EXPECT_EQ(watched.Reads(), reads) << "the failed source was read again";
}

TEST(StreamPlayer, WaitsForFramesTheDecoderHasNotMadeYet) {
  Rig rig;
  rig.player->Play();
  rig.Pull(100);
  rig.Decode();
  rig.Pull(64);
  // Nothing decoded ahead: silence, and no frame is lost.
  EXPECT_EQ(rig.Pull(20), silence(20));
  EXPECT_EQ(rig.player->LateFrames(), 20u);
  EXPECT_TRUE(rig.player->IsPlaying());
  EXPECT_EQ(rig.PullDecoded(50), values(164, 50));
}

// Rewind from each state: where the player was, and whether it was playing.
struct RewindCase {
  const char* name;
  uint64_t played;  // frames played before
  bool pauseFirst;
};

void PrintTo(const RewindCase& c, std::ostream* os) {
  *os << c.name;
}

class Rewinding : public ::testing::TestWithParam<RewindCase> {};

TEST_P(Rewinding, MovesToTheStartAndRestartsOnlyWhatWasPlaying) {
  const RewindCase& c = GetParam();
  Rig rig;
  rig.player->Play();
  rig.PullDecoded(c.played);
  if (c.pauseFirst) rig.player->Pause();
  const bool wasPlaying = rig.player->IsPlaying();

  rig.player->Rewind();
  EXPECT_EQ(rig.player->IsPlaying(), wasPlaying);
  if (wasPlaying) {
    // At once: the next block starts the stream again, before the decoder runs.
    EXPECT_EQ(rig.Pull(40), values(0, 40));
  } else {
    EXPECT_EQ(rig.Pull(40), silence(40));
    rig.player->Play();
    EXPECT_EQ(rig.Pull(40), values(0, 40));
  }
  // And on past the head into freshly decoded frames, to the end.
  EXPECT_EQ(rig.PullDecoded(streamFrames - 40), values(40, streamFrames - 40));
  EXPECT_FALSE(rig.player->IsPlaying());
}

INSTANTIATE_TEST_SUITE_P(FromEachState, Rewinding,
                         ::testing::Values(RewindCase{"PlayingInTheHead", 60, false},
                                           RewindCase{"PlayingPastTheHead", 500, false},
                                           RewindCase{"PausedInTheHead", 60, true},
                                           RewindCase{"PausedPastTheHead", 500, true},
                                           RewindCase{"Finished", streamFrames + 10, false}),
                         [](const ::testing::TestParamInfo<RewindCase>& test) {
                           return test.param.name;
                         });

TEST(StreamPlayer, AChunkInFlightDuringARewindIsDropped) {
  auto source = std::make_unique<testing::StuckSource>(streamFrames);
  testing::StuckSource& stuck = *source;
  Rig rig(std::move(source));
  rig.player->Play();
  rig.PullDecoded(300);
  rig.Pull(20);  // room for one more chunk
  // The decoder is reading that chunk when the game rewinds; its frames must not land
  // after the head of the new run.
  stuck.StickNextRead();
  std::thread decoder([&] { rig.player->Refill(); });
  ASSERT_TRUE(stuck.WaitUntilStuck(10));
  rig.player->Rewind();
  stuck.Release();
  decoder.join();
  EXPECT_EQ(rig.PullDecoded(streamFrames), values(0, streamFrames));
}

TEST(StreamPlayer, TwoQuickRestartsOfAShortSoundBothStartFromTheStart) {
  // A collision sound: shorter than the head, so it never needs the decoder.
  Rig rig(80);
  rig.player->Rewind();
  rig.player->Play();
  EXPECT_EQ(rig.Pull(30), values(0, 30));
  rig.player->Rewind();
  rig.player->Play();
  EXPECT_EQ(rig.Pull(5), values(0, 5));
  rig.player->Rewind();
  rig.player->Play();
  EXPECT_EQ(rig.Pull(90), join(values(0, 80), silence(10)));
  EXPECT_FALSE(rig.player->IsPlaying());
}

struct SumCase {
  const char* name;
  int16_t a, b, expected;
};

void PrintTo(const SumCase& c, std::ostream* os) {
  *os << c.name;
}

class MixerSum : public ::testing::TestWithParam<SumCase> {};

TEST_P(MixerSum, AddsThePlayingPlayersAndClampsTo16Bits) {
  const SumCase& c = GetParam();
  auto first = makePlayer(std::make_unique<testing::ConstantSource>(c.a, 50));
  auto second = makePlayer(std::make_unique<testing::ConstantSource>(c.b, 50));
  auto paused = makePlayer(std::make_unique<testing::ConstantSource>(9999, 50));
  Mixer mixer({first.get(), second.get(), paused.get()});
  first->Play();
  second->Play();
  std::vector<int16_t> out(2 * 60, 1);
  mixer.Mix(out);
  for (size_t i = 0; i < out.size(); ++i) {
    ASSERT_EQ(out[i], i < 100 ? c.expected : 0) << "sample " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Sums, MixerSum,
                         ::testing::Values(SumCase{"InRange", 1000, -300, 700},
                                           SumCase{"OverTheTop", 20000, 20000, 32767},
                                           SumCase{"UnderTheBottom", -20000, -20000, -32768},
                                           SumCase{"OneOverTheTop", 32767, 1, 32767},
                                           SumCase{"OneUnderTheBottom", -32768, -1, -32768}),
                         [](const auto& test) { return test.param.name; });

TEST(Mixer, FillsBuffersLargerThanItsBlock) {
  Rig rig(5000, {.headFrames = 5000, .aheadFrames = 64, .chunkFrames = 16});
  rig.player->Play();
  EXPECT_EQ(rig.Pull(1500), values(0, 1500));
}

// The decoder thread for real, with the "audio thread" pulling as fast as it can and the
// "game" rewinding now and then. Whatever the timing, each block must carry on the
// stream exactly where the last left it (or at its start after a rewind), with only
// trailing silence where the decoder was late.
TEST(DecoderThread, KeepsPlayersFedWhileTheGameRewinds) {
  Rig rig(40000, {.headFrames = 1000, .aheadFrames = 4096, .chunkFrames = 512});
  DecoderThread decoder({rig.player.get()});
  rig.player->Play();
  uint64_t next = 0;  // stream frame the next block should start at
  uint64_t played = 0;
  for (int block = 0; block < 3000 && rig.player->IsPlaying(); ++block) {
    if (block % 97 == 96) {
      rig.player->Rewind();
      next = 0;
    }
    const std::vector<int> got = rig.Pull(256);
    size_t n = 0;
    while (n < got.size() && got[n] != 0) ++n;
    ASSERT_EQ(std::vector<int>(got.begin(), got.begin() + n), values(next, n)) << "block " << block;
    ASSERT_EQ(std::vector<int>(got.begin() + n, got.end()), silence(got.size() - n));
    next += n;
    played += n;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  EXPECT_GT(played, 40000u);
}

TEST(DecoderThread, GameThreadCallsNeverWaitForDecoding) {
  auto source = std::make_unique<testing::StuckSource>(100000);
  testing::StuckSource& stuck = *source;
  Rig rig(std::move(source));
  stuck.StickNextRead();  // the first read after the head
  DecoderThread decoder({rig.player.get()});
  rig.player->Play();
  ASSERT_TRUE(stuck.WaitUntilStuck(10));

  // With the decoder stuck inside a read, every call of the game and of the audio thread
  // must still return. They run aside, so that a wait shows as a failure, not a hang.
  auto calls = std::async(std::launch::async, [&] {
    StreamPlayer& player = *rig.player;
    player.Play();
    std::vector<int> heard = rig.Pull(150);  // into frames not decoded yet
    player.Pause();
    player.Rewind();
    player.Play();
    heard = join(heard, rig.Pull(10));
    return heard == join(join(values(0, 100), silence(50)), values(0, 10)) && player.IsPlaying();
  });
  const bool returned = calls.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
  stuck.Release();
  ASSERT_TRUE(returned) << "a call waited for the decoder";
  EXPECT_TRUE(calls.get());
}

}  // namespace
}  // namespace kolvex
