/*
 * Turns a named file into a player by reading, opening the decoder and registering with the
 * context, stopping at the first step that fails.
 */
#include "shell/audio/load_sound.h"

#include <memory>

#include "portable/startup_failures.h"
#include "shell/audio/mp3_source.h"

namespace kolvex {

Result<StreamPlayer*> loadSound(const FileTree& files, std::string_view filename,
                                AudioContext& context, StreamPlayer::Sizes sizes) {
  const Result<std::span<const unsigned char>> bytes = files.ReadFile(filename);
  if (!bytes.Ok()) return Failure{std::string(readFileFailure) + ": " + bytes.Error()};
  // Opened at the context's own rate, since NewPlayer refuses any other.
  Result<std::unique_ptr<Mp3Source>> stream = Mp3Source::Open(bytes.Value(), context.SampleRate());
  if (!stream.Ok()) return Failure{std::string(decodeFailure) + ": " + stream.Error()};
  // The source moves into the context, which keeps the player; the returned pointer is valid only
  // while the context lives.
  Result<StreamPlayer*> player = context.NewPlayer(std::move(stream.Value()), sizes);
  if (!player.Ok()) return Failure{"Failed to create audio player: " + player.Error()};
  return player;
}

}  // namespace kolvex
