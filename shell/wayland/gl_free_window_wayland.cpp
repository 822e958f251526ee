// SDL 2 before 2.30 starts EGL for every Wayland window that is not a Vulkan window, and
// gives it an EGL surface, even when nothing will ever draw with OpenGL. A Vulkan window
// skips all of that, and to make one SDL only needs a Vulkan loader whose instance
// extensions include the two surface extensions. The game is that loader, for SDL alone:
// SDL opens it by dlopen's empty name (the program itself) and finds vkGetInstanceProcAddr
// exported from the executable (platform.cmake). Nothing ever makes a Vulkan instance or
// surface, and the real loader, which would open every Vulkan driver installed to list
// their extensions, stays out of the process too.
#include <SDL_vulkan.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "shell/gl_free_window.h"

namespace {

// Vulkan's VkExtensionProperties and its results, as far as SDL looks at them.
constexpr std::size_t extensionNameSize = 256;  // VK_MAX_EXTENSION_NAME_SIZE
struct ExtensionProperties {
  char extensionName[extensionNameSize];
  std::uint32_t version;
};
constexpr std::int32_t success = 0, incomplete = 5;  // VK_SUCCESS, VK_INCOMPLETE

// vkEnumerateInstanceExtensionProperties, by Vulkan's rules for the caller's array.
std::int32_t listSurfaceExtensions(const char*, std::uint32_t* count,
                                   ExtensionProperties* properties) {
  static constexpr const char* names[] = {"VK_KHR_surface", "VK_KHR_wayland_surface"};
  constexpr auto all = static_cast<std::uint32_t>(std::size(names));
  if (properties == nullptr) {
    *count = all;
    return success;
  }
  const std::uint32_t given = std::min(*count, all);
  for (std::uint32_t i = 0; i < given; ++i) {
    properties[i] = {};
    std::strncpy(properties[i].extensionName, names[i], extensionNameSize - 1);
    properties[i].version = 1;
  }
  *count = given;
  return given < all ? incomplete : success;
}

bool loadsGlForEveryWindow() {
  const char* driver = SDL_GetCurrentVideoDriver();
  SDL_version version;
  SDL_GetVersion(&version);
  return driver != nullptr && std::string(driver) == "wayland" &&
         SDL_VERSIONNUM(version.major, version.minor, version.patch) < SDL_VERSIONNUM(2, 30, 0);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) void* vkGetInstanceProcAddr(VkInstance,
                                                                              const char* name) {
  if (std::strcmp(name, "vkEnumerateInstanceExtensionProperties") != 0) return nullptr;
  return reinterpret_cast<void*>(&listSurfaceExtensions);
}

namespace kolvex {

SDL_Window* createGlFreeWindow(const char* title, int x, int y, int w, int h, Uint32 flags) {
  if (loadsGlForEveryWindow() && SDL_Vulkan_LoadLibrary("") == 0) {
    SDL_Window* window = SDL_CreateWindow(title, x, y, w, h, flags | SDL_WINDOW_VULKAN);
    // The window holds the loader as long as it lives.
    SDL_Vulkan_UnloadLibrary();
    if (window != nullptr) return window;
  }
  return SDL_CreateWindow(title, x, y, w, h, flags);
}

}  // namespace kolvex
