#include "shell/window_presenter.h"

#include <SDL.h>

#include <string>

namespace kolvex {

namespace {

// What failed, with SDL's words for why when it has any.
Failure sdlFailure(const std::string& what) {
  const std::string why = SDL_GetError();
  return Failure{why.empty() ? what : what + ": " + why};
}

}  // namespace

Result<std::unique_ptr<WindowPresenter>> WindowPresenter::Open(SDL_Window* window) {
  if (SDL_Surface* surface = SDL_GetWindowSurface(window)) {
    return std::unique_ptr<WindowPresenter>(new WindowPresenter(window, surface, nullptr));
  }
  const std::string noSurface = SDL_GetError();
  // SDL 2.32 crashes, rather than failing, in making a renderer where EGL cannot start (no
  // driver of it installed): EGL is asked for on its own first.
  if (SDL_GL_LoadLibrary(nullptr) != 0) {
    return sdlFailure("Failed to get the window surface (" + noSurface + ") or OpenGL");
  }
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  SDL_Renderer* renderer = createRenderer(window);
  if (renderer == nullptr) {
    return sdlFailure("Failed to get the window surface (" + noSurface + ") or a renderer");
  }
  return std::unique_ptr<WindowPresenter>(new WindowPresenter(window, nullptr, renderer));
}

WindowPresenter::WindowPresenter(SDL_Window* window, SDL_Surface* surface, SDL_Renderer* renderer)
    : window_(window), surface_(surface), renderer_(renderer) {}

WindowPresenter::~WindowPresenter() {
  rendererPresenter_.Forget();
  if (renderer_ != nullptr) SDL_DestroyRenderer(renderer_);
}

void WindowPresenter::Refresh() {
  surface_ = nullptr;
  rendererPresenter_.Forget();
}

Result<void> WindowPresenter::Show(const std::uint32_t* pixels, int w, int h, int stride) {
  if (renderer_ == nullptr) return ShowOnSurface(pixels, w, h, stride);
  // A Wayland window appears with its first frame; showing it first makes that frame the
  // first thing seen, with no empty frame before it.
  if (!shown_) {
    SDL_ShowWindow(window_);
    // SDL 2 tells the compositor of a fixed size only for a window already shown; without
    // it a tiling compositor stretches the game's window like any other.
    int windowW = 0, windowH = 0;
    SDL_GetWindowSize(window_, &windowW, &windowH);
    SDL_SetWindowMinimumSize(window_, windowW, windowH);
    SDL_SetWindowMaximumSize(window_, windowW, windowH);
  }
  shown_ = true;
  if (const Result<void> presented = rendererPresenter_.Present(pixels, w, h, stride, renderer_);
      !presented.Ok()) {
    return Failure{"Failed to present the frame: " + presented.Error()};
  }
  return {};
}

Result<void> WindowPresenter::ShowOnSurface(const std::uint32_t* pixels, int w, int h, int stride) {
  if (surface_ == nullptr) {
    surface_ = SDL_GetWindowSurface(window_);
    if (surface_ == nullptr) return sdlFailure("Failed to get the window surface");
  }
  if (const Result<void> presented = surfacePresenter_.Present(pixels, w, h, stride, surface_);
      !presented.Ok()) {
    return Failure{"Failed to present the frame: " + presented.Error()};
  }
  if (!shown_) SDL_ShowWindow(window_);
  shown_ = true;
  if (SDL_UpdateWindowSurface(window_) != 0) {
    // Usually a size change not yet reported: take a fresh surface next frame, but twice
    // in a row is a real failure.
    if (lastUpdateFailed_) return sdlFailure("Failed to update the window");
    lastUpdateFailed_ = true;
    surface_ = nullptr;
  } else {
    lastUpdateFailed_ = false;
  }
  return {};
}

}  // namespace kolvex
