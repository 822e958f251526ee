/*
 * Tries three ways of showing a window in order and returns the first that opens, gathering each
 * refusal so that the final Failure names them all.
 */
#include "shell/presenter.h"

#include <SDL.h>

#include <string>

#include "shell/renderer_presenter.h"
#include "shell/shm_presenter.h"
#include "shell/window_surface_presenter.h"

namespace kolvex {

Result<std::unique_ptr<Presenter>> openPresenter(SDL_Window* window) {
  if (std::unique_ptr<Presenter> onSurface = WindowSurfacePresenter::Open(window)) {
    return onSurface;
  }
  // Copied at once, before later SDL calls can replace the message.
  std::string failures = std::string("Failed to get the window surface (") + SDL_GetError() + ")";
  Result<std::unique_ptr<Presenter>> shared = openShmPresenter(window);
  // Ok with null means no such buffers here, so no reason is added.
  if (shared.Ok() && shared.Value() != nullptr) return shared;
  if (!shared.Ok()) failures += ", shared memory (" + shared.Error() + ")";
  Result<std::unique_ptr<Presenter>> rendered = RendererPresenter::Open(window);
  if (!rendered.Ok()) return Failure{failures + " or " + rendered.Error()};
  return rendered;
}

}  // namespace kolvex
