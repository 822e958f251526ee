#include "web/web_game.h"

#include <cstddef>
#include <cstring>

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

  // The canvas packs 0xAARRGGBB; an ImageData wants the bytes R, G, B, A, which in the
  // module's little-endian memory is the word 0xAABBGGRR. Every pixel the game draws is
  // opaque, so premultiplied and straight alpha agree.
  const std::uint32_t* pixels = canvas_.Pixels();
  std::uint32_t difference = 0;
  for (std::size_t i = 0; i < std::size_t{screenWidth} * screenHeight; ++i) {
    const std::uint32_t p = pixels[i];
    const std::uint32_t word = (p & 0xff00ff00u) | ((p >> 16) & 0xffu) | ((p & 0xffu) << 16);
    std::uint32_t last = 0;
    std::memcpy(&last, &rgba_[i * 4], sizeof last);
    difference |= last ^ word;
    std::memcpy(&rgba_[i * 4], &word, sizeof word);
  }
  changed_ = difference != 0;
  return due.ticks;
}

}  // namespace kolvex
