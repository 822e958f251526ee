#include "shell/audio/game_sounds.h"

#include <cstddef>
#include <memory>

#include "portable/startup_failures.h"
#include "shell/audio/audio_context.h"
#include "shell/audio/file_tree.h"
#include "shell/audio/load_sound.h"
#include "shell/audio/sample_rate.h"

namespace kolvex {
namespace {

// Made once and kept for the whole run; never freed, as the device plays until exit.
AudioContext* audioContext = nullptr;

// Longer than any effect the game has: kept whole in the player's head, an effect needs no
// ring and no decoding once loaded.
constexpr std::size_t effectFramesAtMost = std::size_t{10} * sampleRate;

}  // namespace

StreamPlayer::Sizes soundSizes(const SoundFile& sound) {
  StreamPlayer::Sizes sizes;
  if (sound.kind == SoundKind::effect) sizes.headFrames = effectFramesAtMost;
  sizes.headOnFirstPlay = sound.when == SoundNeeded::late;
  return sizes;
}

Result<SoundPlayers> openGameSounds() {
  Result<std::unique_ptr<AudioContext>> opened = AudioContext::Open(sampleRate);
  if (!opened.Ok()) return Failure{std::string(openDeviceFailure) + ": " + opened.Error()};
  audioContext = opened.Value().release();

  SoundPlayers players{};
  for (std::size_t role = 0; role < soundCount; ++role) {
    const SoundFile& sound = soundFiles[role];
    const Result<StreamPlayer*> player =
        loadSound(soundFS, sound.path, *audioContext, soundSizes(sound));
    if (!player.Ok()) return Failure{player.Error()};
    players[role] = player.Value();
  }

  if (Result<void> started = audioContext->Start(); !started.Ok()) {
    return Failure{"Failed to start audio device: " + started.Error()};
  }
  return players;
}

Result<void> soundCheck() {
  if (audioContext == nullptr) return {};
  return audioContext->Check();
}

}  // namespace kolvex
