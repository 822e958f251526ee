#include "web/web_game.h"

#include <cstddef>

#include "portable/key_bits.h"

namespace kolvex {

WebGame::WebGame(std::uint64_t seed) : random_(seed) {
  game_.state = StateStart;
}

int WebGame::Frame(double milliseconds, std::uint32_t keyBits) {
  const Keys keys = keysFromBits(keyBits);
  clock_.Set(milliseconds);
  const TickDecision due = decideTicks(ticks_, clock_.Now());
  ticks_ = due.clock;
  for (int i = 0; i < due.ticks; ++i) game_.Update(keys, services_);
  game_.Draw(canvas_);

  // The canvas packs 0xAARRGGBB; an ImageData wants the bytes R, G, B, A. Every pixel the
  // game draws is opaque, so premultiplied and straight alpha agree.
  const std::uint32_t* pixels = canvas_.Pixels();
  std::uint32_t difference = 0;
  for (int i = 0; i < screenWidth * screenHeight; ++i) {
    const std::uint32_t p = pixels[i];
    std::uint8_t* rgba = &rgba_[static_cast<std::size_t>(i) * 4];
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(p >> 16),
                                   static_cast<std::uint8_t>(p >> 8), static_cast<std::uint8_t>(p),
                                   static_cast<std::uint8_t>(p >> 24)};
    for (int c = 0; c < 4; ++c) {
      difference |= static_cast<std::uint32_t>(rgba[c] ^ bytes[c]);
      rgba[c] = bytes[c];
    }
  }
  changed_ = difference != 0;
  return due.ticks;
}

}  // namespace kolvex
