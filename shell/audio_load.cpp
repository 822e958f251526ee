/*
 * Turns a sound file into a player on the audio context in three steps: read, decode, attach. The
 * first step that fails ends the chain with its own message, which the fatal variant prints before
 * ending the run.
 */
#include "shell/audio_load.h"

#include "shell/fatal.h"
#include "shell/mp3_source.h"

namespace kolvex {

AudioContext& openAudioContext(int rate) {
  std::string error;
  // release() gives up ownership, so nothing here destroys the context and the reference stays
  // valid after the return.
  AudioContext* context = AudioContext::Open(rate, error).release();
  if (context == nullptr) fatal("Failed to open audio device: " + error);
  return *context;
}

StreamPlayer* tryLoadSound(const FileTree& files, std::string_view filename, AudioContext& context,
                           std::string& failure) {
  std::string error;
  std::span<const unsigned char> bytes;
  if (!files.ReadFile(filename, bytes, error)) {
    failure = "Failed to read embedded file: " + error;
    return nullptr;
  }
  std::unique_ptr<Mp3Source> stream = Mp3Source::Open(bytes, context.SampleRate(), error);
  if (stream == nullptr) {
    failure = "Failed to decode MP3: " + error;
    return nullptr;
  }
  // The context owns the player, so the pointer handed back must not be deleted or outlive it.
  StreamPlayer* player = context.NewPlayer(std::move(stream), error);
  if (player == nullptr) {
    failure = "Failed to create audio player: " + error;
    return nullptr;
  }
  return player;
}

StreamPlayer& loadSound(const FileTree& files, std::string_view filename, AudioContext& context) {
  std::string failure;
  StreamPlayer* player = tryLoadSound(files, filename, context, failure);
  if (player == nullptr) fatal(failure);
  return *player;
}

}  // namespace kolvex
