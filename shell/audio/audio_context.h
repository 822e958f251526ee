#pragma once

// Threads: made and used on the game thread. Start hands the fixed list of players to
// the decoder thread and to the device thread (SDL's audio callback, which calls the
// Mixer and nothing else). SDL's event watch, on whichever thread reports a lost
// device, sets a flag that Check reads.

#include <SDL_audio.h>
#include <SDL_events.h>

#include <atomic>
#include <memory>
#include <vector>

#include "shell/audio/decoder_thread.h"
#include "shell/audio/mixer.h"
#include "shell/audio/sample_source.h"
#include "shell/audio/stream_player.h"
#include "shell/result.h"

namespace kolvex {

// The audio device, stereo 16-bit, with a buffer of bufferFrames, and the players mixed
// into it. There is at most one context at a time in a process.
class AudioContext {
 public:
  // 46 ms at 44100 Hz, SDL's own choice for that rate. SDL's PulseAudio driver asks the
  // server for one buffer of latency, and PipeWire's PulseAudio server then runs its
  // graph at a quarter of it: at 1024 frames a late wake-up of the device thread on a
  // busy machine is heard as a dropout many times a minute. Twice that leaves room for
  // the wake-up for about 10 ms more from a key to its sound. SDL's WASAPI driver
  // (Windows, and Wine) keeps the device's own period whatever is asked: there this
  // sizes only the buffer between the mixer and the device. Each buffer wakes the
  // device's thread, and where a wait goes through a server (Wine) a wake-up costs more
  // than the mixing.
  static constexpr int bufferFrames = 2048;

  // Opens SDL's default output device at `rate`, silent until Start. Refused while
  // another context is open.
  static Result<std::unique_ptr<AudioContext>> Open(int rate);
  ~AudioContext();
  AudioContext(const AudioContext&) = delete;
  AudioContext& operator=(const AudioContext&) = delete;

  int SampleRate() const { return rate_; }
  // The device's buffer as obtained, in frames.
  int DeviceBufferFrames() const { return deviceFrames_; }

  // Before Start: a player for `source`, paused at its start, owned by the context.
  Result<StreamPlayer*> NewPlayer(std::unique_ptr<SampleSource> source,
                                  StreamPlayer::Sizes sizes = {});

  // Fixes the list of players, starts the decoder thread and the device.
  Result<void> Start();

  // Ok while the device plays and every player decodes; otherwise what went wrong.
  Result<void> Check() const;

 private:
  AudioContext() = default;
  static void DeviceCallback(void* context, Uint8* stream, int bytes);
  static int WatchEvent(void* context, SDL_Event* event);

  int rate_ = 0;
  int deviceFrames_ = 0;
  SDL_AudioDeviceID device_ = 0;
  std::atomic<bool> removed_{false};  // SDL has said the device went
  // In this order, so that the decoder thread and the mixer are gone before the players.
  std::vector<std::unique_ptr<StreamPlayer>> players_;
  std::unique_ptr<Mixer> mixer_;  // made by Start, before the device runs
  std::unique_ptr<DecoderThread> decoder_;
};

}  // namespace kolvex
