/*
 * Scales a picture to fit an output, centres it and blackens the rest, by two routes that share
 * placeCanvas. The surface route fills the bars, then either copies whole-number blocks itself or
 * hands an uneven scale to SDL. The renderer route uploads the picture into a texture kept between
 * frames, clears, copies and presents. In both, Draw returns false at a failed SDL step and
 * Present turns SDL's error text into a Failure.
 */
#include "shell/present.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace kolvex {

// An empty side gives an all-zero placement. For 320 x 240 in 1280 x 1000, 1280 * 240 = 307200 is
// at most 1000 * 320 = 320000, so the width limits: 1280 x 960 at (0, 20), factor 4. In 1000 x 600
// the height limits: 800 x 600 at (100, 0), factor 0, as 800 is no multiple of 320.
CanvasPlacement placeCanvas(int w, int h, int outW, int outH) {
  CanvasPlacement p;
  if (w <= 0 || h <= 0 || outW <= 0 || outH <= 0) return p;
  // Compare outW / w with outH / h without rounding.
  if (std::int64_t{outW} * h <= std::int64_t{outH} * w) {
    p.w = outW;
    p.h = static_cast<int>(std::int64_t{outW} * h / w);
  } else {
    p.h = outH;
    p.w = static_cast<int>(std::int64_t{outH} * w / h);
  }
  p.x = (outW - p.w) / 2;
  p.y = (outH - p.h) / 2;
  if (p.w % w == 0 && p.h % h == 0 && p.w / w == p.h / h) p.factor = p.w / w;
  return p;
}

namespace {

// Each source pixel becomes a k x k block. The first row of each block is built pixel by
// pixel, the others are copies of it.
void scaleWhole(const std::uint32_t* src, int w, int h, int stride, int k, std::uint8_t* dst,
                int pitch) {
  const std::size_t rowBytes = std::size_t{4} * static_cast<std::size_t>(w * k);
  for (int y = 0; y < h; ++y) {
    const std::uint32_t* in = src + static_cast<std::ptrdiff_t>(y) * stride;
    std::uint8_t* first = dst + static_cast<std::ptrdiff_t>(y) * k * pitch;
    // Row by row even at scale 1, since stride and pitch may differ.
    if (k == 1) {
      std::memcpy(first, in, rowBytes);
      continue;
    }
    auto* out = reinterpret_cast<std::uint32_t*>(first);
    // fill_n returns the position after its last write, so out walks along the row.
    for (int x = 0; x < w; ++x) out = std::fill_n(out, k, in[x]);
    for (int r = 1; r < k; ++r)
      std::memcpy(first + static_cast<std::ptrdiff_t>(r) * pitch, first, rowBytes);
  }
}

bool fillBars(SDL_Surface* target, const CanvasPlacement& p) {
  const std::uint32_t black = SDL_MapRGB(target->format, 0, 0, 0);
  // Top and bottom bars span the full width and the side bars only the picture's height, so none
  // overlap. Sizes come from what is left over, so an odd spare pixel lands in the right or bottom
  // bar.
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

Result<void> SurfacePresenter::Present(const std::uint32_t* pixels, int w, int h, int stride,
                                       SDL_Surface* target) {
  if (!Draw(pixels, w, h, stride, target)) return Failure{SDL_GetError()};
  return {};
}

bool SurfacePresenter::Draw(const std::uint32_t* pixels, int w, int h, int stride,
                            SDL_Surface* target) {
  const CanvasPlacement p = placeCanvas(w, h, target->w, target->h);
  if (p.w == 0 || p.h == 0) return true;  // nothing of the window to draw into
  if (!fillBars(target, p)) return false;

  if (p.factor == 0) {
    // Not a whole number: let SDL stretch (nearest pixel) and convert.
    SDL_Surface* source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint32_t*>(pixels), w, h, 32, stride * 4, SDL_PIXELFORMAT_ARGB8888);
    if (source == nullptr) return false;
    // A surface with alpha blends by default, which would mix the target into the picture.
    SDL_SetSurfaceBlendMode(source, SDL_BLENDMODE_NONE);
    SDL_Rect to{p.x, p.y, p.w, p.h};
    const bool ok = SDL_BlitScaled(source, nullptr, target, &to) == 0;
    SDL_FreeSurface(source);
    return ok;
  }

  // Locked only now, for the direct writes: the fills and the stretch above are SDL's own and need
  // the surface unlocked.
  if (SDL_MUSTLOCK(target) && SDL_LockSurface(target) != 0) return false;
  const int bpp = target->format->BytesPerPixel;
  auto* at = static_cast<std::uint8_t*>(target->pixels) +
             static_cast<std::ptrdiff_t>(p.y) * target->pitch +
             static_cast<std::ptrdiff_t>(p.x) * bpp;
  bool ok = true;
  if (takesCanvasPixels(target->format)) {
    scaleWhole(pixels, w, h, stride, p.factor, at, target->pitch);
  } else {
    // Any other layout: scale in the canvas's own, then convert into the surface.
    scratch_.resize(static_cast<std::size_t>(p.w) * static_cast<std::size_t>(p.h));
    scaleWhole(pixels, w, h, stride, p.factor, reinterpret_cast<std::uint8_t*>(scratch_.data()),
               p.w * 4);
    ok = SDL_ConvertPixels(p.w, p.h, SDL_PIXELFORMAT_ARGB8888, scratch_.data(), p.w * 4,
                           target->format->format, at, target->pitch) == 0;
  }
  if (SDL_MUSTLOCK(target)) SDL_UnlockSurface(target);
  return ok;
}

RendererPresenter::~RendererPresenter() {
  Forget();
}

// Must run before the renderer is destroyed, since the texture belongs to it. The null lets a
// second call do nothing.
void RendererPresenter::Forget() {
  if (texture_ != nullptr) SDL_DestroyTexture(texture_);
  texture_ = nullptr;
}

Result<void> RendererPresenter::Present(const std::uint32_t* pixels, int w, int h, int stride,
                                        SDL_Renderer* renderer) {
  if (!Draw(pixels, w, h, stride, renderer)) return Failure{SDL_GetError()};
  return {};
}

bool RendererPresenter::Draw(const std::uint32_t* pixels, int w, int h, int stride,
                             SDL_Renderer* renderer) {
  // Only the size is compared, so a change of renderer needs a Forget first.
  if (texture_ != nullptr && (textureW_ != w || textureH_ != h)) Forget();
  if (texture_ == nullptr) {
    texture_ =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, w, h);
    if (texture_ == nullptr) return false;
    textureW_ = w;
    textureH_ = h;
    SDL_SetTextureBlendMode(texture_, SDL_BLENDMODE_NONE);
    if (SDL_SetTextureScaleMode(texture_, SDL_ScaleModeNearest) != 0) return false;
  }
  // SDL wants the pitch in bytes; stride counts four-byte pixels.
  if (SDL_UpdateTexture(texture_, nullptr, pixels, stride * 4) != 0) return false;

  int outW = 0, outH = 0;
  if (SDL_GetRendererOutputSize(renderer, &outW, &outH) != 0) return false;
  const CanvasPlacement p = placeCanvas(w, h, outW, outH);
  // Clearing the whole output each frame also paints the bars.
  if (SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255) != 0 || SDL_RenderClear(renderer) != 0)
    return false;
  const SDL_Rect to{p.x, p.y, p.w, p.h};
  // With an empty placement the copy is skipped and the black frame is still presented.
  if (p.w > 0 && p.h > 0 && SDL_RenderCopy(renderer, texture_, nullptr, &to) != 0) return false;
  SDL_RenderPresent(renderer);
  return true;
}

}  // namespace kolvex
