#include "shell/gl_free_window.h"

namespace kolvex {

// SDL loads no OpenGL for a Windows window that asks for none.
SDL_Window* createGlFreeWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  return SDL_CreateWindow(title, x, y, w, h, flags);
}

}  // namespace kolvex
