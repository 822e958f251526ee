#include "shell/audio_context.h"
#include "shell/audio_load.h"
#include "shell/sound_fs.h"
#include "shell/sound_setup.h"

namespace kolvex {
namespace {

// Made once and kept for the whole run; never freed, as the device plays until exit.
AudioContext* audioContext = nullptr;

}  // namespace

GameSounds setUpSounds() {
  audioContext = &openAudioContext(sampleRate);
  Player& placeSound = loadSound(soundFS, "sounds/Collide.mp3", *audioContext);
  Player& startSound = loadSound(soundFS, "sounds/Kolvex-Theme-Reworked-128.mp3", *audioContext);
  Player& gameOverSound =
      loadSound(soundFS, "sounds/Opportunities-Lets-Make-Lots-of-Money-128.mp3", *audioContext);
  return {placeSound, startSound, gameOverSound};
}

std::string audioDeviceError() {
  return audioContext == nullptr ? std::string() : audioContext->DeviceError();
}

}  // namespace kolvex
