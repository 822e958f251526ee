// The least SDL2 program that does what the game's window does: a 200 x 400 canvas,
// changed every frame and shown 60 times a second, with an audio device open as the
// game's is. It shows its frames as the game does on each video driver: copied into the
// window surface where the driver gives one (X11), else through the renderer the game
// picks, one streaming texture placed as the game places its picture, no vsync
// (Wayland). The start-up benchmark holds the game against it.
#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "shell/audio/audio_context.h"
#include "shell/audio/sample_rate.h"
#include "shell/present.h"

namespace {

constexpr int canvasW = 200, canvasH = 400;

void silence(void*, Uint8* stream, int length) {
  SDL_memset(stream, 0, static_cast<std::size_t>(length));
}

// The renderer's way: the canvas into the texture, the texture into its place.
bool render(SDL_Renderer* renderer, SDL_Texture* texture,
            const std::vector<std::uint32_t>& canvas) {
  int outW = 0, outH = 0;
  if (SDL_UpdateTexture(texture, nullptr, canvas.data(), canvasW * 4) != 0 ||
      SDL_GetRendererOutputSize(renderer, &outW, &outH) != 0) {
    return false;
  }
  const kolvex::CanvasPlacement p = kolvex::placeCanvas(canvasW, canvasH, outW, outH);
  const SDL_Rect to{p.x, p.y, p.w, p.h};
  if (SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255) != 0 || SDL_RenderClear(renderer) != 0 ||
      SDL_RenderCopy(renderer, texture, nullptr, &to) != 0) {
    return false;
  }
  SDL_RenderPresent(renderer);
  return true;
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

  const bool wayland = std::string(SDL_GetCurrentVideoDriver()) == "wayland";
  SDL_Window* window =
      SDL_CreateWindow("floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, canvasW, canvasH,
                       SDL_WINDOW_HIDDEN | (wayland ? SDL_WINDOW_ALLOW_HIGHDPI : 0));
  if (window == nullptr) return 1;
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  if (surface == nullptr) {
    SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
    renderer = kolvex::createRenderer(window);
    if (renderer == nullptr) return 1;
    texture = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                canvasW, canvasH);
    if (texture == nullptr) return 1;
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_NONE);
    SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
  }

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
    if (renderer != nullptr) {
      // A Wayland window appears with its first frame, so it is shown before that frame.
      if (frame == 0) SDL_ShowWindow(window);
      if (!render(renderer, texture, canvas)) return 1;
    } else {
      SDL_ConvertPixels(canvasW, canvasH, SDL_PIXELFORMAT_ARGB8888, canvas.data(), canvasW * 4,
                        surface->format->format, surface->pixels, surface->pitch);
      if (frame == 0) SDL_ShowWindow(window);
      SDL_UpdateWindowSurface(window);
    }
    deadline += period;
    std::this_thread::sleep_until(deadline);
  }
}
