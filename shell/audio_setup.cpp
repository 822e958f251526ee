#include "shell/sound_setup.h"

namespace kolvex {

GameSounds SetUpSounds() {
  static SilentPlayer place, start, gameOver;
  return {place, start, gameOver};
}

std::string AudioDeviceError() { return {}; }

}  // namespace kolvex
