#include "web/web_game.h"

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
  for (int i = 0; i < screenWidth * screenHeight; ++i) {
    const std::uint32_t p = pixels[i];
    rgba_[i * 4] = static_cast<std::uint8_t>(p >> 16);
    rgba_[i * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
    rgba_[i * 4 + 2] = static_cast<std::uint8_t>(p);
    rgba_[i * 4 + 3] = static_cast<std::uint8_t>(p >> 24);
  }
  return due.ticks;
}

}  // namespace kolvex
