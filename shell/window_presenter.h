#pragma once

#include <cstdint>
#include <memory>

#include "shell/present.h"
#include "shell/result.h"

struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Window;

namespace kolvex {

// Shows the game's frames in its window: through the window's surface where the video
// driver gives one (X11, Windows: no OpenGL stack loaded, the least memory and start-up
// time), else through SDL's renderer (Wayland has no software framebuffer). The renderer
// never waits for vsync: the frame timer paces the loop, and a hidden window must not stop
// the game.
class WindowPresenter {
 public:
  // Fails, in SDL's words, when the window can be shown neither way.
  static Result<std::unique_ptr<WindowPresenter>> Open(SDL_Window* window);
  ~WindowPresenter();
  WindowPresenter(const WindowPresenter&) = delete;
  WindowPresenter& operator=(const WindowPresenter&) = delete;

  // Presents one frame and makes sure the window is shown (after its first frame is in
  // it, or, where a window shows nothing before its first frame anyway, just before).
  Result<void> Show(const std::uint32_t* pixels, int w, int h, int stride);
  // The window's size changed, or the renderer's device was reset: what was made for the
  // old one is made again at the next frame.
  void Refresh();

 private:
  WindowPresenter(SDL_Window* window, SDL_Surface* surface, SDL_Renderer* renderer);
  Result<void> ShowOnSurface(const std::uint32_t* pixels, int w, int h, int stride);

  SDL_Window* window_;
  SDL_Surface* surface_;    // surface path: null until fetched (again)
  SDL_Renderer* renderer_;  // renderer path; null on the surface path
  SurfacePresenter surfacePresenter_;
  RendererPresenter rendererPresenter_;
  bool shown_ = false;
  bool lastUpdateFailed_ = false;
};

}  // namespace kolvex
