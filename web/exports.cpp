// The functions the page's script calls. The page is single-threaded: these run on its
// main thread, one at a time.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "draw/colors.h"
#include "flow/screen_names.h"
#include "portable/controller.h"
#include "portable/key_bits.h"
#include "portable/mp3_check.h"
#include "portable/sound_files.h"
#include "rules/dimensions.h"
#include "rules/game.h"
#include "web/web_game.h"

#define KOLVEX_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

kolvex::WebGame* game = nullptr;
std::vector<unsigned char> bytes;
std::string message;

// A name as a C string in the module's memory, for the page to read.
const char* text(std::string_view name) {
  message.assign(name);
  return message.c_str();
}

}  // namespace

// Makes the game, on the title screen, dealing pieces from the page's seed (the module
// has no entropy of its own). Called once, before the first frame.
KOLVEX_EXPORT(start) void start(std::uint32_t seedHigh, std::uint32_t seedLow) {
  if (game == nullptr) game = new kolvex::WebGame(std::uint64_t{seedHigh} << 32 | seedLow);
}

// One frame; returns the ticks it ran.
KOLVEX_EXPORT(frame) int frame(double milliseconds, std::uint32_t keyBits) {
  return game->Frame(milliseconds, keyBits);
}

// Whether the last frame's picture differs from the frame's before (the first's from none).
KOLVEX_EXPORT(changed) int changed() {
  return game->Changed() ? 1 : 0;
}

// The last frame's picture: screenWidth x screenHeight RGBA pixels.
KOLVEX_EXPORT(pixels) const std::uint8_t* pixels() {
  return game->Rgba();
}
KOLVEX_EXPORT(screenWidth) int screenWidth() {
  return kolvex::screenWidth;
}
KOLVEX_EXPORT(screenHeight) int screenHeight() {
  return kolvex::screenHeight;
}

// The screen's background colour as 0xRRGGBB: the page's own background round the
// picture, and the installed app's theme.
KOLVEX_EXPORT(backgroundColor) std::uint32_t backgroundColor() {
  const kolvex::Color c = kolvex::background;
  return std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
}

// The screen the game is on, as a number that changes when the screen does, and by name:
// "title", "playing" or "game_over" (the page's touch controls and wake lock follow it).
KOLVEX_EXPORT(screen) int screen() {
  return static_cast<int>(game->State());
}
KOLVEX_EXPORT(screenName) const char* screenName() {
  return kolvex::screenName(game->State()).data();
}

// The keys the frame's key word holds: key i is bit 1 << i, named by keyName(i).
KOLVEX_EXPORT(keyCount) int keyCount() {
  return static_cast<int>(kolvex::keyNames.size());
}
KOLVEX_EXPORT(keyName) const char* keyName(int i) {
  return i >= 0 && i < keyCount() ? text(kolvex::keyNames[static_cast<std::size_t>(i)].name) : "";
}

// The key word `keyBits` with the keys of one standard gamepad held too: its pressed
// buttons (bit i for the browser's button i) and its left stick. The page folds each pad
// into the frame's key word with this, so its buttons mean here what they mean on the
// desktop.
KOLVEX_EXPORT(withGamepad)
std::uint32_t withGamepad(std::uint32_t keyBits, std::uint32_t pressed, float leftX, float leftY) {
  const kolvex::Keys pad =
      kolvex::keysFromController(kolvex::controllerFromStandard(pressed, leftX, leftY));
  return kolvex::bitsFromKeys(kolvex::either(kolvex::keysFromBits(keyBits), pad));
}

// The sound files by player number, as paths relative to the page.
KOLVEX_EXPORT(soundCount) int soundCount() {
  return static_cast<int>(kolvex::soundFiles.size());
}
KOLVEX_EXPORT(soundFile) const char* soundFile(int i) {
  return i >= 0 && i < soundCount() ? text(kolvex::soundFiles[static_cast<std::size_t>(i)]) : "";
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
