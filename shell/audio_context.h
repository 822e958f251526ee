#pragma once

#include <SDL_audio.h>

#include <memory>
#include <string>
#include <vector>

#include "rules/game.h"
#include "shell/audio_feeder.h"
#include "shell/mixer.h"
#include "shell/player_source.h"
#include "shell/player_stream.h"

namespace kolvex {

// The audio device, stereo 16-bit, with a buffer of 512 frames, and the players mixed
// into it. There is at most one context at a time in a process.
class AudioContext {
 public:
  static constexpr int bufferFrames = 512;

  // Opens SDL's default output device at `rate` and starts it (silent until a player
  // plays). Null on failure, with `error` set; also when a context is open already.
  static std::unique_ptr<AudioContext> Open(int rate, std::string& error);
  ~AudioContext();
  AudioContext(const AudioContext&) = delete;
  AudioContext& operator=(const AudioContext&) = delete;

  int SampleRate() const { return rate_; }
  // The device's buffer as obtained, in frames.
  int DeviceBufferFrames() const { return deviceFrames_; }

  // A player for `source`, paused at its start, owned by the context. Null on failure,
  // with `error` set.
  StreamPlayer* NewPlayer(std::unique_ptr<SampleSource> source, std::string& error,
                          StreamPlayer::Sizes sizes = {});

  // Empty while the device plays and every player decodes; otherwise what went wrong.
  std::string DeviceError() const;

 private:
  AudioContext() = default;
  static void Callback(void* mixer, Uint8* stream, int bytes);

  int rate_ = 0;
  int deviceFrames_ = 0;
  SDL_AudioDeviceID device_ = 0;
  // In this order, so that the decoder thread and the mixer are gone before the players.
  std::vector<std::unique_ptr<StreamPlayer>> players_;
  Mixer mixer_;
  Feeder feeder_;
};

}  // namespace kolvex
