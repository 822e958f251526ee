// Preloaded into the game by the test of a Wayland driver that cannot show the window: SDL
// tells the game it has no Vulkan, so that the game makes its window as SDL would without
// being asked otherwise, through EGL, which that test takes away too.
#include <SDL.h>
#include <SDL_vulkan.h>

extern "C" __attribute__((visibility("default"))) int SDL_Vulkan_LoadLibrary(const char*) {
  return SDL_SetError("No Vulkan in this test");
}
