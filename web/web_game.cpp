#include "web/web_game.h"

namespace kolvex {

Keys keysFromBits(std::uint32_t bits) {
  return {
      .enter = (bits & WebGame::enterBit) != 0,
      .space = (bits & WebGame::spaceBit) != 0,
      .left = (bits & WebGame::leftBit) != 0,
      .right = (bits & WebGame::rightBit) != 0,
      .down = (bits & WebGame::downBit) != 0,
      .r = (bits & WebGame::rBit) != 0,
  };
}

WebGame::WebGame() : random_(Random::UnpredictableSeed()) {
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
  for (int i = 0; i < Canvas::width * Canvas::height; ++i) {
    const std::uint32_t p = pixels[i];
    rgba_[i * 4] = static_cast<std::uint8_t>(p >> 16);
    rgba_[i * 4 + 1] = static_cast<std::uint8_t>(p >> 8);
    rgba_[i * 4 + 2] = static_cast<std::uint8_t>(p);
    rgba_[i * 4 + 3] = static_cast<std::uint8_t>(p >> 24);
  }
  return due.ticks;
}

}  // namespace kolvex
