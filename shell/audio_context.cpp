/*
 * Runs one SDL output device at a time for the process and plays streams through it. Open claims a
 * process-wide flag, starts SDL audio and leaves the device running; from then on SDL calls
 * Callback, which has the mixer fill each buffer. NewPlayer wraps a source in a player kept here
 * and hands it to both the feeder and the mixer. Failures come back as text, in `error` or from
 * DeviceError.
 */
#include "shell/audio_context.h"

#include <SDL.h>

#include <atomic>

namespace kolvex {
namespace {

std::atomic<bool> contextOpen{false};

}  // namespace

std::unique_ptr<AudioContext> AudioContext::Open(int rate, std::string& error) {
  if (contextOpen.exchange(true)) {
    error = "an audio context exists already";
    return nullptr;
  }
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    error = SDL_GetError();
    contextOpen = false;
    return nullptr;
  }
  std::unique_ptr<AudioContext> context(new AudioContext());
  context->rate_ = rate;

  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = bufferFrames;
  want.callback = Callback;
  want.userdata = &context->mixer_;
  SDL_AudioSpec have{};
  // No changes allowed: where the hardware differs, SDL converts behind the scenes.
  context->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (context->device_ == 0) {
    error = SDL_GetError();
    // The destructor quits SDL audio and clears the flag, so the error text is copied before it
    // runs.
    context.reset();
    return nullptr;
  }
  context->deviceFrames_ = have.samples;
  // SDL opens a device paused; callbacks begin here.
  SDL_PauseAudioDevice(context->device_, 0);
  return context;
}

AudioContext::~AudioContext() {
  // Closed first, so that no callback is still running when the mixer and the players are
  // destroyed.
  if (device_ != 0) SDL_CloseAudioDevice(device_);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  contextOpen = false;
}

void AudioContext::Callback(void* mixer, Uint8* stream, int bytes) {
  static_cast<Mixer*>(mixer)->Mix(
      {reinterpret_cast<int16_t*>(stream), static_cast<size_t>(bytes) / sizeof(int16_t)});
}

StreamPlayer* AudioContext::NewPlayer(std::unique_ptr<SampleSource> source, std::string& error,
                                      StreamPlayer::Sizes sizes) {
  if (source == nullptr) {
    error = "no stream";
    return nullptr;
  }
  // Players do not resample: a 48000 Hz source on a 44100 Hz device would play slow and low.
  if (source->SampleRate() != rate_) {
    error = "the stream's rate of " + std::to_string(source->SampleRate()) +
            " Hz differs from the context's " + std::to_string(rate_) + " Hz";
    return nullptr;
  }
  std::unique_ptr<StreamPlayer> player = StreamPlayer::Create(std::move(source), sizes);
  StreamPlayer* made = player.get();
  players_.push_back(std::move(player));
  feeder_.Add(*made);
  mixer_.Add(*made);
  return made;
}

std::string AudioContext::DeviceError() const {
  // SDL stops a device it has lost (unplugged, or its output failing) for good.
  if (SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
    return "Audio device stopped: the output device was lost";
  }
  for (const auto& player : players_) {
    if (player->Failed()) return "Audio player failed: " + player->Error();
  }
  return {};
}

}  // namespace kolvex
