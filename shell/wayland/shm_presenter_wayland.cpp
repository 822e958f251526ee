// The game's frames on Wayland, in shared-memory buffers (wl_shm) attached to the window's
// own wl_surface; SDL made the surface and keeps the window's role, its decorations and
// input. Two buffers take turns: one is drawn while the compositor may still read the
// other, and a buffer is drawn again only once the compositor has released it.
//
// Threads: all of it runs on the game thread. The globals, the outputs' scales and the
// buffers' releases come on an event queue of this file's own, so SDL's dispatching never
// calls in here; SDL_PumpEvents reads them off the connection (on this same thread) and
// Show dispatches them.
#include <SDL.h>
#include <SDL_syswm.h>
#include <sys/mman.h>
#include <unistd.h>
#include <wayland-client.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "shell/shm_presenter.h"
#include "shell/surface_drawing.h"

namespace kolvex {

namespace {

// An output as its wl_output tells of it: the names SDL may give its display, and its
// buffer scale.
struct Output {
  wl_output* proxy = nullptr;
  std::uint32_t global = 0;
  std::string model, description;
  int scale = 1;
};

// A buffer and its memory, mapped here and by the compositor.
struct ShmBuffer {
  wl_buffer* buffer = nullptr;
  void* memory = nullptr;
  std::size_t bytes = 0;
  SDL_Surface* surface = nullptr;  // over the memory, to draw into
  bool held = false;               // by the compositor: attached and not yet released
};

// What the listeners fill in.
struct Globals {
  wl_shm* shm = nullptr;
  std::vector<std::unique_ptr<Output>> outputs;
};

void outputGeometry(void* data, wl_output*, std::int32_t, std::int32_t, std::int32_t, std::int32_t,
                    std::int32_t, const char*, const char* model, std::int32_t) {
  static_cast<Output*>(data)->model = model;
}
void outputMode(void*, wl_output*, std::uint32_t, std::int32_t, std::int32_t, std::int32_t) {}
void outputDone(void*, wl_output*) {}
void outputScale(void* data, wl_output*, std::int32_t factor) {
  static_cast<Output*>(data)->scale = std::max(1, factor);
}
void outputName(void*, wl_output*, const char*) {}
void outputDescription(void* data, wl_output*, const char* description) {
  static_cast<Output*>(data)->description = description;
}
const wl_output_listener outputListener = {outputGeometry, outputMode, outputDone,
                                           outputScale,    outputName, outputDescription};

void global(void* data, wl_registry* registry, std::uint32_t name, const char* interface,
            std::uint32_t version) {
  auto* globals = static_cast<Globals*>(data);
  if (std::strcmp(interface, wl_shm_interface.name) == 0 && globals->shm == nullptr) {
    globals->shm = static_cast<wl_shm*>(wl_registry_bind(registry, name, &wl_shm_interface, 1));
  } else if (std::strcmp(interface, wl_output_interface.name) == 0 && version >= 2) {
    // Version 2 brings the scale, 4 the description.
    auto output = std::make_unique<Output>();
    output->global = name;
    output->proxy = static_cast<wl_output*>(
        wl_registry_bind(registry, name, &wl_output_interface, std::min(version, 4u)));
    wl_output_add_listener(output->proxy, &outputListener, output.get());
    globals->outputs.push_back(std::move(output));
  }
}
void release(wl_output* output) {
  if (wl_output_get_version(output) >= WL_OUTPUT_RELEASE_SINCE_VERSION) {
    wl_output_release(output);
  } else {
    wl_output_destroy(output);
  }
}

void globalRemoved(void* data, wl_registry*, std::uint32_t name) {
  auto& outputs = static_cast<Globals*>(data)->outputs;
  for (auto it = outputs.begin(); it != outputs.end(); ++it) {
    if ((*it)->global == name) {
      release((*it)->proxy);
      outputs.erase(it);
      return;
    }
  }
}
const wl_registry_listener registryListener = {global, globalRemoved};

void bufferReleased(void* data, wl_buffer*) {
  static_cast<ShmBuffer*>(data)->held = false;
}
const wl_buffer_listener bufferListener = {bufferReleased};

std::string systemError(const char* what) {
  return std::string(what) + ": " + std::strerror(errno);
}

void drop(ShmBuffer& slot) {
  if (slot.surface != nullptr) SDL_FreeSurface(slot.surface);
  if (slot.buffer != nullptr) wl_buffer_destroy(slot.buffer);
  if (slot.memory != nullptr) munmap(slot.memory, slot.bytes);
  slot = ShmBuffer{};
}

Result<void> make(ShmBuffer& slot, wl_shm* shm, int w, int h) {
  const int stride = w * 4;
  slot.bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(h);
  const int fd = memfd_create("kolvex-frame", MFD_CLOEXEC);
  if (fd < 0) return Failure{systemError("memfd_create")};
  if (ftruncate(fd, static_cast<off_t>(slot.bytes)) != 0) {
    const std::string why = systemError("ftruncate");
    close(fd);
    return Failure{why};
  }
  void* memory = mmap(nullptr, slot.bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (memory == MAP_FAILED) {
    const std::string why = systemError("mmap");
    close(fd);
    return Failure{why};
  }
  slot.memory = memory;
  wl_shm_pool* pool = wl_shm_create_pool(shm, fd, static_cast<std::int32_t>(slot.bytes));
  // The game's 0xAARRGGBB pixels are XRGB8888's layout, which every compositor takes.
  slot.buffer = wl_shm_pool_create_buffer(pool, 0, w, h, stride, WL_SHM_FORMAT_XRGB8888);
  wl_shm_pool_destroy(pool);
  close(fd);
  wl_buffer_add_listener(slot.buffer, &bufferListener, &slot);
  slot.surface =
      SDL_CreateRGBSurfaceWithFormatFrom(slot.memory, w, h, 32, stride, SDL_PIXELFORMAT_XRGB8888);
  if (slot.surface == nullptr) {
    const std::string why = SDL_GetError();
    drop(slot);
    return Failure{why};
  }
  return {};
}

class ShmPresenter final : public Presenter {
 public:
  ShmPresenter(wl_display* display, wl_surface* surface, SDL_Window* window)
      : display_(display), surface_(surface), window_(window) {}
  ~ShmPresenter() override;
  ShmPresenter(const ShmPresenter&) = delete;
  ShmPresenter& operator=(const ShmPresenter&) = delete;

  // Finds wl_shm and the outputs' scales; fails where the compositor offers no wl_shm.
  Result<void> Connect();
  Result<void> Show(const Frame& frame) override;
  void Forget() override;

 private:
  // The buffer scale of the output the window is on.
  int WindowScale() const;

  wl_display* display_;
  wl_surface* surface_;
  SDL_Window* window_;
  wl_event_queue* queue_ = nullptr;
  wl_display* displayOnQueue_ = nullptr;  // a wrapper of display_ whose objects use queue_
  wl_registry* registry_ = nullptr;
  Globals globals_;
  std::array<ShmBuffer, 2> buffers_{};
  int bufferW_ = 0, bufferH_ = 0, bufferScale_ = 0;
  SurfaceDrawing drawing_;
};

Result<void> ShmPresenter::Connect() {
  queue_ = wl_display_create_queue(display_);
  if (queue_ == nullptr) return Failure{systemError("wl_display_create_queue")};
  displayOnQueue_ = static_cast<wl_display*>(wl_proxy_create_wrapper(display_));
  if (displayOnQueue_ == nullptr) return Failure{systemError("wl_proxy_create_wrapper")};
  wl_proxy_set_queue(reinterpret_cast<wl_proxy*>(displayOnQueue_), queue_);
  registry_ = wl_display_get_registry(displayOnQueue_);
  wl_registry_add_listener(registry_, &registryListener, &globals_);
  // One round for the globals, one for what the outputs bound in the first tell.
  for (int round = 0; round < 2; ++round) {
    if (wl_display_roundtrip_queue(display_, queue_) < 0) {
      return Failure{systemError("wl_display_roundtrip_queue")};
    }
  }
  if (globals_.shm == nullptr) return Failure{"the compositor offers no wl_shm"};
  return {};
}

ShmPresenter::~ShmPresenter() {
  Forget();
  for (const auto& output : globals_.outputs) release(output->proxy);
  if (globals_.shm != nullptr) wl_shm_destroy(globals_.shm);
  if (registry_ != nullptr) wl_registry_destroy(registry_);
  if (displayOnQueue_ != nullptr) wl_proxy_wrapper_destroy(displayOnQueue_);
  if (queue_ != nullptr) wl_event_queue_destroy(queue_);
}

void ShmPresenter::Forget() {
  for (ShmBuffer& slot : buffers_) drop(slot);
  bufferW_ = bufferH_ = bufferScale_ = 0;
}

int ShmPresenter::WindowScale() const {
  const auto& outputs = globals_.outputs;
  if (outputs.empty()) return 1;
  if (outputs.size() == 1) return outputs.front()->scale;
  // SDL knows the window's display (from the surface's enter events, which are its own)
  // and names it as the output describes itself. Where that tells no output apart, the
  // largest scale of those it may be: sharp on each, as the compositor scales a finer
  // buffer down.
  const int display = SDL_GetWindowDisplayIndex(window_);
  const char* named = display >= 0 ? SDL_GetDisplayName(display) : nullptr;
  int matched = 0, largest = 1, largestMatched = 1;
  for (const auto& output : outputs) {
    largest = std::max(largest, output->scale);
    const std::string& name = output->description.empty() ? output->model : output->description;
    if (named != nullptr && name == named) {
      ++matched;
      largestMatched = std::max(largestMatched, output->scale);
    }
  }
  return matched > 0 ? largestMatched : largest;
}

Result<void> ShmPresenter::Show(const Frame& frame) {
  // A broken connection is the loop's to report, from the events SDL makes of it.
  if (wl_display_dispatch_queue_pending(display_, queue_) < 0) return {};

  int windowW = 0, windowH = 0;
  SDL_GetWindowSize(window_, &windowW, &windowH);
  const int scale = WindowScale();
  const int w = windowW * scale, h = windowH * scale;
  if (w <= 0 || h <= 0) return {};
  // A new scale or size is checked for each frame, as SDL tells of no change of scale.
  if (w != bufferW_ || h != bufferH_ || scale != bufferScale_) {
    Forget();
    bufferW_ = w;
    bufferH_ = h;
    bufferScale_ = scale;
  }
  auto free = std::find_if(buffers_.begin(), buffers_.end(),
                           [](const ShmBuffer& slot) { return !slot.held; });
  // Both still on the screen: this frame is left out, the next one comes a tick later.
  if (free == buffers_.end()) return {};
  if (free->buffer == nullptr) {
    if (Result<void> made = make(*free, globals_.shm, w, h); !made.Ok()) return made;
  }
  if (!drawing_.Draw(frame, free->surface)) return Failure{SDL_GetError()};
  wl_surface_set_buffer_scale(surface_, scale);
  wl_surface_attach(surface_, free->buffer, 0, 0);
  wl_surface_damage(surface_, 0, 0, windowW, windowH);
  wl_surface_commit(surface_);
  free->held = true;
  wl_display_flush(display_);
  return {};
}

}  // namespace

Result<std::unique_ptr<Presenter>> openShmPresenter(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_WAYLAND) {
    return std::unique_ptr<Presenter>();
  }
  auto presenter =
      std::make_unique<ShmPresenter>(info.info.wl.display, info.info.wl.surface, window);
  if (Result<void> connected = presenter->Connect(); !connected.Ok())
    return Failure{connected.Error()};
  return std::unique_ptr<Presenter>(std::move(presenter));
}

}  // namespace kolvex
