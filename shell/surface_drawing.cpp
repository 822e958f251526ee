#include "shell/surface_drawing.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "shell/canvas_placement.h"

namespace kolvex {

namespace {

// Each source pixel becomes a k x k block. The first row of each block is built pixel by
// pixel, the others are copies of it.
void scaleWhole(const Frame& frame, int k, std::uint8_t* dst, int pitch) {
  const std::size_t rowBytes = std::size_t{4} * static_cast<std::size_t>(frame.width * k);
  for (int y = 0; y < frame.height; ++y) {
    const std::uint32_t* in = frame.pixels + static_cast<std::ptrdiff_t>(y) * frame.stride;
    std::uint8_t* first = dst + static_cast<std::ptrdiff_t>(y) * k * pitch;
    if (k == 1) {
      std::memcpy(first, in, rowBytes);
      continue;
    }
    auto* out = reinterpret_cast<std::uint32_t*>(first);
    for (int x = 0; x < frame.width; ++x) out = std::fill_n(out, k, in[x]);
    for (int r = 1; r < k; ++r)
      std::memcpy(first + static_cast<std::ptrdiff_t>(r) * pitch, first, rowBytes);
  }
}

bool fillBars(SDL_Surface* target, const CanvasPlacement& p) {
  const std::uint32_t black = SDL_MapRGB(target->format, 0, 0, 0);
  const SDL_Rect bars[] = {
      {0, 0, target->w, p.y},
      {0, p.y + p.h, target->w, target->h - p.y - p.h},
      {0, p.y, p.x, p.h},
      {p.x + p.w, p.y, target->w - p.x - p.w, p.h},
  };
  for (const SDL_Rect& bar : bars) {
    if (bar.w > 0 && bar.h > 0 && SDL_FillRect(target, &bar, black) != 0) return false;
  }
  return true;
}

// Same memory layout as the canvas: the pixels can go in as they are.
bool takesCanvasPixels(const SDL_PixelFormat* f) {
  return f->format == SDL_PIXELFORMAT_XRGB8888 || f->format == SDL_PIXELFORMAT_ARGB8888;
}

}  // namespace

bool SurfaceDrawing::Draw(const Frame& frame, SDL_Surface* target) {
  const CanvasPlacement p = placeCanvas(frame.width, frame.height, target->w, target->h);
  if (p.w == 0 || p.h == 0) return true;  // nothing of the window to draw into
  if (!fillBars(target, p)) return false;

  if (p.factor == 0) {
    // Not a whole number: let SDL stretch (nearest pixel) and convert.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(frame.pixels), frame.width, frame.height, 32, frame.stride * 4,
        SDL_PIXELFORMAT_ARGB8888);
    if (source == nullptr) return false;
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_Rect to{p.x, p.y, p.w, p.h};
    const bool ok = SDL_BlitScaled(source, nullptr, target, &to) == 0;
    SDL_FreeSurface(source);
    return ok;
  }

  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
  const int bpp = target->format->BytesPerPixel;
  auto* at = static_cast<std::uint8_t*>(target->pixels) +
             static_cast<std::ptrdiff_t>(p.y) * target->pitch +
             static_cast<std::ptrdiff_t>(p.x) * bpp;
  bool ok = true;
  if (takesCanvasPixels(target->format)) {
    scaleWhole(frame, p.factor, at, target->pitch);
  } else {
    // Any other layout: scale in the canvas's own, then convert into the surface.
    scratch_.resize(static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h));
    scaleWhole(frame, p.factor, reinterpret_cast<std::uint8_t*>(scratch_.data()), p.w * 4);
    ok = SDL_ConvertPixels(p.w, p.h, SDL_PIXELFORMAT_ARGB8888, scratch_.data(), p.w * 4,
                           target->format->format, at, target->pitch) == 0;
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  return ok;
}

}  // namespace kolvex
