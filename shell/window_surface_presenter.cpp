#include "shell/window_surface_presenter.h"

#include <SDL.h>

#include <string>

namespace kolvex {

std::unique_ptr<Presenter> WindowSurfacePresenter::Open(SDL_Window* window) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return nullptr;
  return std::unique_ptr<Presenter>(new WindowSurfacePresenter(window, surface));
}

WindowSurfacePresenter::WindowSurfacePresenter(SDL_Window* window, SDL_Surface* surface)
    : window_(window), surface_(surface) {}

void WindowSurfacePresenter::Forget() {
  surface_ = nullptr;
}

Result<void> WindowSurfacePresenter::Show(const Frame& frame) {
  if (surface_ == nullptr) {
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ == nullptr) return Failure{std::string("no window surface: ") + SDL_GetError()};
  }
  if (!drawing_.Draw(frame, surface_)) return Failure{SDL_GetError()};
  if (SDL_UpdateWindowSurface(window_) != 0) {
    // Usually a size change not yet reported: take a fresh surface next frame, but twice
    // in a row is a real failure.
    if (lastUpdateFailed_) return Failure{std::string("window not updated: ") + SDL_GetError()};
    lastUpdateFailed_ = true;
    surface_ = nullptr;
  } else {
    lastUpdateFailed_ = false;
  }
  return {};
}

}  // namespace kolvex
