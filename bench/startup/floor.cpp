// The least SDL2 program that does what the game's window does: a 200 x 400 canvas in a
// window made as the game makes its own (without OpenGL where SDL would load it anyway),
// changed every frame and shown 60 times a second, with an audio device open as the
// game's is. It shows its frames through the game's own presenter, chosen as the game
// chooses it: the window surface where the driver gives one (X11), else shared-memory
// buffers (Wayland), else SDL's renderer. The start-up benchmark holds the game against it.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "shell/audio/audio_context.h"
#include "shell/audio/sample_rate.h"
#include "shell/gl_free_window.h"
#include "shell/presenter.h"

namespace {

constexpr int canvasW = 200, canvasH = 400;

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

  SDL_Window* window =
      kolvex::createGlFreeWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, canvasW,
                                 canvasH, SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI);
  if (window == nullptr) return 1;
  kolvex::Result<std::unique_ptr<kolvex::Presenter>> presenter = kolvex::openPresenter(window);
  if (!presenter.Ok()) return 1;

  std::vector<std::uint32_t> canvas(canvasW * canvasH);
  const auto period = std::chrono::nanoseconds(1'000'000'000 / 60);
  auto deadline = std::chrono::steady_clock::now();
  for (std::uint32_t frame = 0;; ++frame) {
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
      if (event.type == SDL_QUIT) return 0;
    }
    const std::uint32_t shade = 0xFF303030u + (frame % 32) * 0x010101u;
    for (std::uint32_t& pixel : canvas) pixel = shade;
    // A Wayland window takes a picture only once shown, so it is shown before its first.
    if (frame == 0) SDL_ShowWindow(window);
    if (!presenter.Value()->Show({canvas.data(), canvasW, canvasH, canvasW}).Ok()) return 1;
    deadline += period;
    std::this_thread::sleep_until(deadline);
  }
}
