// Loads one sound the way the game does at start-up, from a folder given on the command
// line instead of the embedded files, so tests can watch the fatal paths end to end:
//   load_sound_probe FOLDER PATH
// Exits 0 after printing the stream's length when the sound loads.
#include <cstdio>

#include "dir_tree.h"
#include "shell/audio/audio_context.h"
#include "shell/audio/load_sound.h"
#include "shell/audio/sample_rate.h"
#include "shell/fatal.h"

int main(int argc, char** argv) {
  using namespace kolvex;
  if (argc != 3) {
    std::fprintf(stderr, "usage: load_sound_probe FOLDER PATH\n");
    return 2;
  }
  // Never freed, like the game's embedded files: the decoder thread may still be reading
  // the bytes while the process exits. Held by a static so it is not a leak either.
  static const testing::DirTree* const files = new testing::DirTree(argv[1]);
  Result<std::unique_ptr<AudioContext>> opened = AudioContext::Open(sampleRate);
  if (!opened.Ok()) fatal("Failed to open audio device: " + opened.Error());
  static AudioContext* const context = opened.Value().release();
  if (const Result<StreamPlayer*> loaded = loadSound(files->Tree(), argv[2], *context);
      !loaded.Ok()) {
    fatal(loaded.Error());
  }
  if (const Result<void> started = context->Start(); !started.Ok()) fatal(started.Error());
  std::printf("loaded %s\n", argv[2]);
  return 0;
}
