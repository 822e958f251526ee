// The functions the page's script calls. The page is single-threaded: these run on its
// main thread, one at a time.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "web/mp3_check.h"
#include "web/web_game.h"

#define KOLVEX_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

kolvex::WebGame* game = nullptr;
std::vector<unsigned char> bytes;
std::string message;

}  // namespace

// Makes the game, on the title screen. Called once, before the first frame.
KOLVEX_EXPORT(start) void start() {
  if (game == nullptr) game = new kolvex::WebGame();
}

// One frame; returns the ticks it ran.
KOLVEX_EXPORT(frame) int frame(double milliseconds, std::uint32_t keyBits) {
  return game->Frame(milliseconds, keyBits);
}

KOLVEX_EXPORT(pixels) const std::uint8_t* pixels() {
  return game->Rgba();
}

// Room for `size` bytes that the page copies in, valid until the next call.
KOLVEX_EXPORT(buffer) unsigned char* buffer(std::size_t size) {
  bytes.resize(size);
  return bytes.data();
}

// Checks the head of an MP3 file of `fileSize` bytes, copied into the buffer: 0 when it
// is fine, -1 when it is refused (the reason in message()), or the head's size needed.
KOLVEX_EXPORT(checkMp3) long checkMp3(std::size_t fileSize) {
  const kolvex::Mp3Check check = kolvex::checkMp3Head(bytes, fileSize);
  if (check.need != 0) return static_cast<long>(check.need);
  message = check.problem;
  return message.empty() ? 0 : -1;
}

KOLVEX_EXPORT(message) const char* lastMessage() {
  return message.c_str();
}
