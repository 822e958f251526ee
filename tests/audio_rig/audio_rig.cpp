/*
 * Builds the sound engine from embedded files and drives it with seeded random calls. Opening runs
 * in a fixed order: the players by role, then the extra sources, then the mixer and the decoder
 * over one shared list of player pointers. That list keeps its order afterwards, since a role is
 * used directly as an index into it. The call generator keeps its own copy of the pointers it is
 * given, so those players must outlive it.
 */
#include "audio_rig.h"

#include <string>
#include <utility>

#include "portable/sound_files.h"
#include "shell/audio/file_tree.h"
#include "shell/audio/game_sounds.h"
#include "shell/audio/mp3_source.h"
#include "shell/audio/sample_rate.h"

namespace kolvex {

Result<std::unique_ptr<AudioRig>> AudioRig::Open(Options options) {
  std::unique_ptr<AudioRig> rig(new AudioRig);
  for (std::size_t role = 0; role < soundCount; ++role) {
    const SoundFile& sound = soundFiles[role];
    const Result<std::span<const unsigned char>> bytes = soundFS.ReadFile(sound.path);
    if (!bytes.Ok()) return Failure{std::string(sound.path) + ": " + bytes.Error()};
    Result<std::unique_ptr<Mp3Source>> source = Mp3Source::Open(bytes.Value(), sampleRate);
    if (!source.Ok()) return Failure{std::string(sound.path) + ": " + source.Error()};
    rig->owned_.push_back(StreamPlayer::Create(std::move(source.Value()),
                                               options.sizes[role].value_or(soundSizes(sound))));
  }
  for (std::unique_ptr<SampleSource>& source : options.more) {
    rig->owned_.push_back(StreamPlayer::Create(std::move(source), {}));
  }
  // Filled once every player exists; the pointers stay good because each player is owned through
  // its own heap allocation.
  for (const std::unique_ptr<StreamPlayer>& player : rig->owned_) rig->all_.push_back(player.get());
  rig->mixer_ = std::make_unique<Mixer>(rig->all_);
  rig->decoder_ = std::make_unique<DecoderThread>(rig->all_);
  return rig;
}

Result<std::unique_ptr<AudioRig>> AudioRig::Open() {
  return Open(Options{});
}

std::uint64_t AudioRig::LateFrames() const {
  std::uint64_t frames = 0;
  for (const StreamPlayer* player : all_) frames += player->LateFrames();
  return frames;
}

RandomGameCalls::RandomGameCalls(std::span<StreamPlayer* const> players, std::uint32_t seed,
                                 std::span<const CallShare> shares)
    : players_(players.begin(), players.end()),
      shares_(shares.begin(), shares.end()),
      random_(seed),
      pick_(0, players.size() - 1) {}

RandomGameCalls::Made RandomGameCalls::Next() {
  const std::size_t which = pick_(random_);
  int draw = draw_(random_);
  GameCall call = GameCall::isPlaying;
  // With shares of 30, 50 and 20, a draw of 45 misses the first, becomes 15 and lands in the
  // second. If the shares add up to less than 100, the draws left over stay isPlaying.
  for (const CallShare& share : shares_) {
    if (draw < share.percent) {
      call = share.call;
      break;
    }
    draw -= share.percent;
  }
  StreamPlayer& player = *players_[which];
  // A restart is a rewind, then a play.
  const bool rewinds = call == GameCall::rewind || call == GameCall::rewindAndPlay;
  const bool plays = call == GameCall::play || call == GameCall::rewindAndPlay;
  if (rewinds) player.Rewind();
  if (plays) player.Play();
  if (call == GameCall::pause) player.Pause();
  if (call == GameCall::isPlaying) (void)player.IsPlaying();
  return {which, call};
}

}  // namespace kolvex
