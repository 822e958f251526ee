#include "shell/renderer_presenter.h"

#include <SDL.h>

#include <string>

#include "shell/canvas_placement.h"

namespace kolvex {

namespace {

// OpenGL ES 2 first: all the picture needs, what every Wayland desktop's Mesa gives, and
// the one renderer that needs no libGL, without which SDL 2.32's OpenGL renderer crashes
// rather than failing. Then whatever SDL would pick.
SDL_Renderer* createRenderer(SDL_Window* window) {
  for (int i = 0; i < SDL_GetNumRenderDrivers(); ++i) {
    SDL_RendererInfo info;
    if (SDL_GetRenderDriverInfo(i, &info) == 0 && std::string(info.name) == "opengles2") {
      if (SDL_Renderer* renderer = SDL_CreateRenderer(window, i, 0)) return renderer;
    }
  }
  return SDL_CreateRenderer(window, -1, 0);
}

}  // namespace

Result<std::unique_ptr<Presenter>> RendererPresenter::Open(SDL_Window* window) {
  // SDL 2.32 crashes, rather than failing, in making a renderer where EGL cannot start (no
  // driver of it installed): EGL is asked for on its own first.
  if (SDL_GL_LoadLibrary(nullptr) != 0) return Failure{std::string("OpenGL: ") + SDL_GetError()};
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_Renderer* renderer = createRenderer(window);
  if (renderer == nullptr) return Failure{std::string("a renderer: ") + SDL_GetError()};
  auto presenter = std::make_unique<RendererPresenter>(renderer);
  presenter->ownsRenderer_ = true;
  return std::unique_ptr<Presenter>(std::move(presenter));
}

RendererPresenter::~RendererPresenter() {
  Forget();
  if (ownsRenderer_) SDL_DestroyRenderer(renderer_);
}

void RendererPresenter::Forget() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
}

Result<void> RendererPresenter::Show(const Frame& frame) {
  if (!Draw(frame)) return Failure{SDL_GetError()};
  return {};
}

bool RendererPresenter::Draw(const Frame& frame) {
  if (texture_ != nullptr && (textureW_ != frame.width || textureH_ != frame.height)) Forget();
  if (texture_ == nullptr) {
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                 frame.width, frame.height);
    if (texture_ == nullptr) return false;
    textureW_ = frame.width;
    textureH_ = frame.height;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    if (SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest) != 0) return false;
  }
  if (SDL_UpdateTexture(texture_, nullptr, frame.pixels, frame.stride * 4) != 0) return false;

  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(renderer_, &outW, &outH) != 0) return false;
  const CanvasPlacement p = placeCanvas(frame.width, frame.height, outW, outH);
  if (SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255) != 0 || SDL_RenderClear(renderer_) != 0)
    return false;
  const SDL_Rect to{p.x, p.y, p.w, p.h};
  if (p.w > 0 && p.h > 0 && SDL_RenderCopy(renderer_, texture_, nullptr, &to) != 0) return false;
  SDL_RenderPresent(renderer_);
  return true;
}

}  // namespace kolvex
