#pragma once

#include <SDL.h>

namespace kolvex {

// SDL_CreateWindow for a window the game draws in itself, on the running driver, without
// the OpenGL stack behind it where SDL would load that for any window (SDL 2 before 2.30
// on Wayland, whose EGL start-up brings in Mesa's driver and LLVM: four times the memory
// of the rest of the game). Elsewhere, or should that way fail, plain SDL_CreateWindow.
SDL_Window* createGlFreeWindow(const char* title, int x, int y, int w, int h, Uint32 flags);

}  // namespace kolvex
