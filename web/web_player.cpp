#include "web/web_player.h"

// Provided by the page's script (web/kolvex.js), under the module name "kolvex".
#define KOLVEX_IMPORT(name) __attribute__((import_module("kolvex"), import_name(#name)))
extern "C" {
KOLVEX_IMPORT(soundIsPlaying) int soundIsPlaying(int id);
KOLVEX_IMPORT(soundRewind) void soundRewind(int id);
KOLVEX_IMPORT(soundPlay) void soundPlay(int id);
KOLVEX_IMPORT(soundPause) void soundPause(int id);
}

namespace kolvex {

bool WebPlayer::IsPlaying() const {
  return soundIsPlaying(id_) != 0;
}

void WebPlayer::Rewind() {
  soundRewind(id_);
}

void WebPlayer::Play() {
  soundPlay(id_);
}

void WebPlayer::Pause() {
  soundPause(id_);
}

}  // namespace kolvex
