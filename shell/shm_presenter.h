#pragma once

#include <memory>

#include "shell/presenter.h"

struct SDL_Window;

namespace kolvex {

// Shared-memory buffers handed to the compositor (Wayland's wl_shm) at the output's
// buffer scale, for a window with no surface of SDL's: no EGL or OpenGL stack loaded for a
// picture the game draws itself. Null where the window's driver has no such buffers (not
// Wayland); fails, saying why, where it has but they cannot be made.
Result<std::unique_ptr<Presenter>> openShmPresenter(SDL_Window* window);

}  // namespace kolvex
