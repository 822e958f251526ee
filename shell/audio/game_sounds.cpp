#include "shell/audio/game_sounds.h"

#include <memory>

#include "portable/sound_files.h"
#include "portable/startup_failures.h"
#include "shell/audio/audio_context.h"
#include "shell/audio/file_tree.h"
#include "shell/audio/load_sound.h"
#include "shell/audio/sample_rate.h"

namespace kolvex {
namespace {

// Made once and kept for the whole run; never freed, as the device plays until exit.
AudioContext* audioContext = nullptr;

}  // namespace

Result<GameSounds> openGameSounds() {
  Result<std::unique_ptr<AudioContext>> opened = AudioContext::Open(sampleRate);
  if (!opened.Ok()) return Failure{std::string(openDeviceFailure) + ": " + opened.Error()};
  audioContext = opened.Value().release();

  const Result<StreamPlayer*> placeSound = loadSound(soundFS, placeSoundFile, *audioContext);
  if (!placeSound.Ok()) return Failure{placeSound.Error()};
  const Result<StreamPlayer*> startSound = loadSound(soundFS, startSoundFile, *audioContext);
  if (!startSound.Ok()) return Failure{startSound.Error()};
  // Not heard before the first game ends, so its head is decoded only then.
  const Result<StreamPlayer*> gameOverSound =
      loadSound(soundFS, gameOverSoundFile, *audioContext, {.headOnFirstPlay = true});
  if (!gameOverSound.Ok()) return Failure{gameOverSound.Error()};

  if (Result<void> started = audioContext->Start(); !started.Ok()) {
    return Failure{"Failed to start audio device: " + started.Error()};
  }
  return GameSounds{*placeSound.Value(), *startSound.Value(), *gameOverSound.Value()};
}

Result<void> soundCheck() {
  if (audioContext == nullptr) return {};
  return audioContext->Check();
}

}  // namespace kolvex
