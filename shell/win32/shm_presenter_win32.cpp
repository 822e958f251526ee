#include "shell/shm_presenter.h"

namespace kolvex {

// Windows gives every window a surface.
Result<std::unique_ptr<Presenter>> openShmPresenter(SDL_Window*) {
  return std::unique_ptr<Presenter>();
}

}  // namespace kolvex
