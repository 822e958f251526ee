#pragma once

#include <memory>

#include "shell/presenter.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Window;

namespace kolvex {

// Through SDL's renderer, the fallback for video drivers with neither a window surface nor
// shared memory: one streaming texture, drawn at the renderer's output size and presented.
class RendererPresenter final : public Presenter {
 public:
  // A renderer for the window; fails, in SDL's words, when there is none.
  static Result<std::unique_ptr<Presenter>> Open(SDL_Window* window);
  // Through a renderer made elsewhere, which stays the caller's.
  explicit RendererPresenter(SDL_Renderer* renderer) : renderer_(renderer) {}
  ~RendererPresenter() override;
  RendererPresenter(const RendererPresenter&) = delete;
  RendererPresenter& operator=(const RendererPresenter&) = delete;

  Result<void> Show(const Frame& frame) override;
  // Drops the texture; the next frame makes it anew.
  void Forget() override;

 private:
  bool Draw(const Frame& frame);

  SDL_Renderer* renderer_;
  bool ownsRenderer_ = false;
  SDL_Texture* texture_ = nullptr;
  int textureW_ = 0, textureH_ = 0;
};

}  // namespace kolvex
