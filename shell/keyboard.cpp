/*
 * Copies the few keys the game uses out of SDL's key array, indexed by scancode.
 */
#include "shell/keyboard.h"

#include <SDL.h>

#include <cstdint>

namespace kolvex {

namespace {

Keys keysFromState(const std::uint8_t* state) {
  return {
      .enter = state[SDL_SCANCODE_RETURN] != 0,
      .space = state[SDL_SCANCODE_SPACE] != 0,
      .left = state[SDL_SCANCODE_LEFT] != 0,
      .right = state[SDL_SCANCODE_RIGHT] != 0,
      .down = state[SDL_SCANCODE_DOWN] != 0,
      .r = state[SDL_SCANCODE_R] != 0,
  };
}

}  // namespace

Keys sampleKeyboard() {
  // The array belongs to SDL and changes as events are pumped, so pump before sampling.
  return keysFromState(SDL_GetKeyboardState(nullptr));
}

}  // namespace kolvex
