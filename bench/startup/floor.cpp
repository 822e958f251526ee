// The least SDL2 program that does what the game's window does: a 200 x 400 canvas,
// changed every frame, copied into the window surface 60 times a second, with an audio
// device open as the game's is. The start-up benchmark holds the game against it.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <thread>
#include <vector>

#include "shell/audio/audio_context.h"
#include "shell/audio/sample_rate.h"

namespace {

void silence(void*, Uint8* stream, int length) {
  SDL_memset(stream, 0, static_cast<std::size_t>(length));
}

}  // namespace

int main(int, char**) {
  SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO) != 0) return 1;

  SDL_AudioSpec want{};
  want.freq = kolvex::sampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = kolvex::AudioContext::bufferFrames;
  want.callback = silence;
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
  if (device == 0) return 1;
  SDL_PauseAudioDevice(device, 0);

  SDL_Window* window = SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                        200, 400, SDL_WINDOW_HIDDEN);
  if (window == nullptr) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return 1;

  std::vector<std::uint32_t> canvas(200 * 400);
  const auto period = std::chrono::nanoseconds(1'000'000'000 / 60);
  auto deadline = std::chrono::steady_clock::now();
  for (std::uint32_t frame = 0;; ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) return 0;
    }
    const std::uint32_t shade = 0xFF303030u + (frame % 32) * 0x010101u;
    for (std::uint32_t& pixel : canvas) pixel = shade;
    SDL_ConvertPixels(200, 400, SDL_PIXELFORMAT_ARGB8888, canvas.data(), 200 * 4,
                      surface->format->format, surface->pixels, surface->pitch);
    if (frame == 0) SDL_ShowWindow(window);
    SDL_UpdateWindowSurface(window);
    deadline += period;
    std::this_thread::sleep_until(deadline);
  }
}
