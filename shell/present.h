#pragma once

#include <cstdint>
#include <vector>

#include "shell/result.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Texture;

namespace kolvex {

// Where a logical screen of w x h goes in an output of outW x outH: scaled by the smaller
// of the two ratios and centred. factor is that scale when it is a whole number, else 0.
struct CanvasPlacement {
  int x = 0, y = 0, w = 0, h = 0;
  int factor = 0;
};
CanvasPlacement placeCanvas(int w, int h, int outW, int outH);

// Both presenters take w x h pixels (0xAARRGGBB, rows top to bottom, `stride` pixels
// apart), place them as placeCanvas does and fill the bars around them black, scaling by
// the nearest pixel: whole-number factors give every game pixel a whole block.

// Into a surface, copied by the game itself.
class SurfacePresenter {
 public:
  // Fails, in SDL's words, when the surface cannot take the picture.
  Result<void> Present(const std::uint32_t* pixels, int w, int h, int stride, SDL_Surface* target);

 private:
  // False with SDL's error set.
  bool Draw(const std::uint32_t* pixels, int w, int h, int stride, SDL_Surface* target);
  std::vector<std::uint32_t> scratch_;
};

// Through a renderer, for the video drivers that give a window no surface (Wayland): one
// streaming texture, drawn at the renderer's output size and presented.
class RendererPresenter {
 public:
  RendererPresenter() = default;
  ~RendererPresenter();
  RendererPresenter(const RendererPresenter&) = delete;
  RendererPresenter& operator=(const RendererPresenter&) = delete;

  // Fails, in SDL's words, when the renderer cannot take the picture.
  Result<void> Present(const std::uint32_t* pixels, int w, int h, int stride,
                       SDL_Renderer* renderer);
  // Drops the texture, as when the renderer's device was reset; the next frame makes it anew.
  void Forget();

 private:
  bool Draw(const std::uint32_t* pixels, int w, int h, int stride, SDL_Renderer* renderer);
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
};

}  // namespace kolvex
