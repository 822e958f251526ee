// Arbitrary bytes as an embedded sound file, loaded the way start-up loads one (read from
// a file tree, decoded as MP3 at the game's rate, made into a player) with the fatal exit
// left out: either a player comes out or a decode error does. A player is then played,
// rewound and played again, a few thousand frames each time, with the decoder driven in
// the same thread so that every run of an input is the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "shell/audio/audio_context.h"
#include "shell/audio/file_tree.h"
#include "shell/audio/mp3_source.h"
#include "shell/audio/sample_rate.h"
#include "shell/audio/stream_player.h"

namespace {

using namespace kolvex;

[[noreturn]] void broken(const char* what) {
  std::fprintf(stderr, "%s\n", what);
  std::abort();
}

// Decodes what there is room for, as the decoder thread would, then mixes `frames`.
void pull(StreamPlayer& player, size_t frames) {
  std::vector<int32_t> mix(512 * 2);
  for (size_t done = 0; done < frames; done += 512) {
    for (int chunk = 0; chunk < 16 && player.Refill(); ++chunk) {
    }
    std::fill(mix.begin(), mix.end(), 0);
    player.MixInto(mix);
    for (const int32_t v : mix) {
      if (v < -32768 || v > 32767) broken("a single player mixed a sample beyond 16 bits");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // libFuzzer hands each input over in an allocation of exactly its size, so a read
  // past the end is caught.
  const EmbeddedFile file{"sounds/fuzz.mp3", data, data + size};
  const FileTree tree(std::span(&file, 1));

  const Result<std::span<const unsigned char>> read = tree.ReadFile("sounds/fuzz.mp3");
  if (!read.Ok() || read.Value().size() != size) broken("the file tree lost the file");
  Result<std::unique_ptr<Mp3Source>> opened = Mp3Source::Open(read.Value(), sampleRate);
  if (!opened.Ok()) {
    if (opened.Error().empty()) broken("a decode failure without its error");
    return 0;
  }
  std::unique_ptr<Mp3Source> stream = std::move(opened.Value());
  if (!stream->Error().empty()) broken("a stream came with an error");
  if (stream->SampleRate() != sampleRate) broken("the stream is not at the game's rate");

  // Small buffers, so that a few thousand frames go through the head, around the ring
  // ahead and, after the rewind, through a restart of the decoder.
  std::unique_ptr<StreamPlayer> player = StreamPlayer::Create(
      std::move(stream), {.headFrames = 1024, .aheadFrames = 2048, .chunkFrames = 512});
  if (player->IsPlaying()) broken("a new player is playing");
  player->Play();
  pull(*player, 6000);
  player->Rewind();
  player->Play();
  pull(*player, 3000);
  player->Pause();
  if (player->IsPlaying()) broken("playing after a pause");
  return 0;
}
