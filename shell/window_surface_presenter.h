#pragma once

#include <memory>

#include "shell/presenter.h"
#include "shell/surface_drawing.h"

struct SDL_Surface;
struct SDL_Window;

namespace kolvex {

// Into the window's own surface (X11, Windows), copied by the game itself.
class WindowSurfacePresenter final : public Presenter {
 public:
  // Null, with SDL's error set, where the video driver gives the window no surface.
  static std::unique_ptr<Presenter> Open(SDL_Window* window);

  Result<void> Show(const Frame& frame) override;
  void Forget() override;

 private:
  WindowSurfacePresenter(SDL_Window* window, SDL_Surface* surface);

  SDL_Window* window_;
  SDL_Surface* surface_;  // null until fetched (again)
  SurfaceDrawing drawing_;
  bool lastUpdateFailed_ = false;
};

}  // namespace kolvex
