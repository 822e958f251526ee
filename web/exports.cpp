// The functions the page's script calls. The page is single-threaded: these run on its
// main thread, one at a time.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "draw/colors.h"
#include "flow/screen_names.h"
#include "portable/controller.h"
#include "portable/fatal_stamp.h"
#include "portable/key_bits.h"
#include "portable/mp3_check.h"
#include "portable/sound_files.h"
#include "portable/startup_failures.h"
#include "rules/dimensions.h"
#include "rules/game.h"
#include "web/web_game.h"

#define KOLVEX_EXPORT(name) extern "C" __attribute__((export_name(#name)))

namespace {

kolvex::WebGame* game = nullptr;
std::vector<unsigned char> bytes;
std::string message;  // why checkMp3 last refused a file
std::string facts;    // the game's facts, written once

// `words` as a JSON string.
std::string quoted(std::string_view words) {
  std::string out = "\"";
  for (const char c : words) {
    if (c == '"' || c == '\\') out.push_back('\\');
    out.push_back(c);
  }
  out.push_back('"');
  return out;
}

// `items` as a JSON array, each written by `item`.
template <typename Items, typename Item>
std::string array(const Items& items, Item item) {
  std::string out = "[";
  for (const auto& each : items) {
    if (out.size() > 1) out.push_back(',');
    out += item(each);
  }
  out.push_back(']');
  return out;
}

std::string writeFacts() {
  const kolvex::Color c = kolvex::background;
  const std::uint32_t background = std::uint32_t{c.r} << 16 | std::uint32_t{c.g} << 8 | c.b;
  const auto sound = [](const kolvex::SoundFile& s) {
    const char* kind = s.kind == kolvex::SoundKind::effect ? "effect" : "music";
    const char* when = s.when == kolvex::SoundNeeded::start ? "start" : "late";
    return "{\"role\":" + quoted(s.role) + ",\"kind\":" + quoted(kind) +
           ",\"when\":" + quoted(when) + ",\"path\":" + quoted(s.path) + "}";
  };
  const auto screen = [](std::int64_t state) {
    return "{\"state\":" + std::to_string(state) +
           ",\"name\":" + quoted(kolvex::screenName(state)) + "}";
  };
  const std::array<std::int64_t, 3> states{kolvex::StateStart, kolvex::StatePlaying,
                                           kolvex::StateGameOver};
  return "{\"width\":" + std::to_string(kolvex::screenWidth) +
         ",\"height\":" + std::to_string(kolvex::screenHeight) +
         ",\"background\":" + std::to_string(background) + ",\"keys\":" +
         array(kolvex::keyNames, [](const kolvex::KeyName& k) { return quoted(k.name); }) +
         ",\"sounds\":" + array(kolvex::soundFiles, sound) +
         ",\"screens\":" + array(states, screen) + ",\"fatalStamp\":" + quoted(kolvex::fatalStamp) +
         ",\"failures\":{\"readFile\":" + quoted(kolvex::readFileFailure) +
         ",\"decode\":" + quoted(kolvex::decodeFailure) +
         ",\"openDevice\":" + quoted(kolvex::openDeviceFailure) +
         ",\"missingFile\":" + quoted(kolvex::missingFile) +
         "},\"mp3HeadBytes\":" + std::to_string(kolvex::mp3HeadBytes) + "}";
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

// The screen the game is on, as its state (the game's facts name each: web/facts.js).
KOLVEX_EXPORT(screen) int screen() {
  return static_cast<int>(game->State());
}

// What the game tells of itself, as JSON (web/facts.js reads it): its screen's size and
// background colour (0xRRGGBB), its keys by name (key i is bit 1 << i of the frame's key
// word), its sounds by player number (each with its role, kind, when it is needed and path
// relative to the page), its screens by state, the fatal line's stamp as printf fills it, the words
// of the start-up failures and the size of an MP3 file's head first read.
KOLVEX_EXPORT(facts) const char* gameFacts() {
  if (facts.empty()) facts = writeFacts();
  return facts.c_str();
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
