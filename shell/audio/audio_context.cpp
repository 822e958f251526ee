#include "shell/audio/audio_context.h"

#include <SDL.h>

#include <atomic>
#include <string>

namespace kolvex {
namespace {

std::atomic<bool> contextOpen{false};

}  // namespace

Result<std::unique_ptr<AudioContext>> AudioContext::Open(int rate) {
  if (contextOpen.exchange(true)) return Failure{"an audio context exists already"};
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    const std::string why = SDL_GetError();
    contextOpen = false;
    return Failure{why};
  }
  std::unique_ptr<AudioContext> context(new AudioContext());
  context->rate_ = rate;

  SDL_AudioSpec want{};
  want.freq = rate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = bufferFrames;
  want.callback = DeviceCallback;
  want.userdata = context.get();
  SDL_AudioSpec have{};
  // No changes allowed: where the hardware differs, SDL converts behind the scenes. The
  // device opens paused and stays so until Start.
  context->device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (context->device_ == 0) return Failure{SDL_GetError()};
  context->deviceFrames_ = have.samples;
  SDL_AddEventWatch(WatchEvent, context.get());
  return context;
}

AudioContext::~AudioContext() {
  // The device's thread stops here, before anything it reads is destroyed.
  if (device_ != 0) {
    SDL_DelEventWatch(WatchEvent, this);
    SDL_CloseAudioDevice(device_);
  }
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  contextOpen = false;
}

void AudioContext::DeviceCallback(void* context, Uint8* stream, int bytes) {
  // SDL calls this only once the device is unpaused, which Start does after making the
  // mixer.
  static_cast<AudioContext*>(context)->mixer_->Mix(
      {reinterpret_cast<std::int16_t*>(stream), static_cast<std::size_t>(bytes) / 2});
}

int AudioContext::WatchEvent(void* context, SDL_Event* event) {
  // SDL 2 names the device it lost. SDL 3 (sdl2-compat) reports a device opened as the
  // default through the physical device behind it, which no SDL 2 number names: 0.
  // Where SDL 3 moves the stream to a new default device instead, it says nothing of the
  // kind and the sound plays on there.
  AudioContext& self = *static_cast<AudioContext*>(context);
  if (event->type == SDL_AUDIODEVICEREMOVED && event->adevice.iscapture == 0 &&
      (event->adevice.which == self.device_ || event->adevice.which == 0)) {
    self.removed_ = true;
  }
  return 0;
}

Result<StreamPlayer*> AudioContext::NewPlayer(std::unique_ptr<SampleSource> source,
                                              StreamPlayer::Sizes sizes) {
  if (mixer_ != nullptr) return Failure{"the audio device has started already"};
  if (source == nullptr) return Failure{"no stream"};
  if (source->SampleRate() != rate_) {
    return Failure{"the stream's rate of " + std::to_string(source->SampleRate()) +
                   " Hz differs from the context's " + std::to_string(rate_) + " Hz"};
  }
  players_.push_back(StreamPlayer::Create(std::move(source), sizes));
  return players_.back().get();
}

Result<void> AudioContext::Start() {
  if (mixer_ != nullptr) return Failure{"the audio device has started already"};
  std::vector<StreamPlayer*> players;
  for (const auto& player : players_) players.push_back(player.get());
  mixer_ = std::make_unique<Mixer>(players);
  decoder_ = std::make_unique<DecoderThread>(players);
  // Unpausing takes SDL's device lock, which the device thread holds around each
  // callback: from here on it sees the mixer whole.
  SDL_PauseAudioDevice(device_, 0);
  return {};
}

Result<void> AudioContext::Check() const {
  // A device lost (unplugged, or its output failing) is gone for good. Neither SDL stops
  // calling back for it, and SDL 3 leaves its status at playing: the removal event is
  // what both give.
  if (removed_ || SDL_GetAudioDeviceStatus(device_) == SDL_AUDIO_STOPPED) {
    return Failure{"Audio device stopped: the output device was lost"};
  }
  for (const auto& player : players_) {
    if (player->Failed()) return Failure{"Audio player failed: " + player->Error()};
  }
  return {};
}

}  // namespace kolvex
