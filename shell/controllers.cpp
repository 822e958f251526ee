#include "shell/controllers.h"

#include <algorithm>
#include <array>
#include <utility>

#include "portable/controller.h"
#include "portable/key_bits.h"

namespace kolvex {

namespace {

// SDL's buttons in the standard layout. The triggers are axes to SDL; like the other
// buttons not listed, they do nothing in this game.
constexpr std::array<std::pair<SDL_GameControllerButton, bool Controller::*>, 15> buttons{{
    {SDL_CONTROLLER_BUTTON_A, &Controller::a},
    {SDL_CONTROLLER_BUTTON_B, &Controller::b},
    {SDL_CONTROLLER_BUTTON_X, &Controller::x},
    {SDL_CONTROLLER_BUTTON_Y, &Controller::y},
    {SDL_CONTROLLER_BUTTON_BACK, &Controller::back},
    {SDL_CONTROLLER_BUTTON_GUIDE, &Controller::guide},
    {SDL_CONTROLLER_BUTTON_START, &Controller::start},
    {SDL_CONTROLLER_BUTTON_LEFTSTICK, &Controller::leftStickPress},
    {SDL_CONTROLLER_BUTTON_RIGHTSTICK, &Controller::rightStickPress},
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, &Controller::leftShoulder},
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, &Controller::rightShoulder},
    {SDL_CONTROLLER_BUTTON_DPAD_UP, &Controller::dpadUp},
    {SDL_CONTROLLER_BUTTON_DPAD_DOWN, &Controller::dpadDown},
    {SDL_CONTROLLER_BUTTON_DPAD_LEFT, &Controller::dpadLeft},
    {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, &Controller::dpadRight},
}};

// SDL's -32768 to 32767 as -1 to 1.
float stick(SDL_GameController* controller, SDL_GameControllerAxis axis) {
  return std::max(-1.0f, SDL_GameControllerGetAxis(controller, axis) / 32767.0f);
}

Controller read(SDL_GameController* controller) {
  Controller state;
  for (const auto& [button, field] : buttons) {
    state.*field = SDL_GameControllerGetButton(controller, button) != 0;
  }
  state.leftX = stick(controller, SDL_CONTROLLER_AXIS_LEFTX);
  state.leftY = stick(controller, SDL_CONTROLLER_AXIS_LEFTY);
  return state;
}

}  // namespace

Controllers::~Controllers() {
  for (const auto& [id, controller] : open_) SDL_GameControllerClose(controller);
}

void Controllers::Start() {
  // A failure leaves the keyboard, which is reason enough to play on; no added events
  // then come, so nothing here is ever opened.
  SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void Controllers::Take(const SDL_Event& event) {
  if (event.type == SDL_CONTROLLERDEVICEADDED) {
    const int index = event.cdevice.which;
    if (!SDL_IsGameController(index)) return;
    SDL_GameController* controller = SDL_GameControllerOpen(index);
    if (controller == nullptr) return;
    const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
    // SDL may report one already open; opening it again only counted a reference.
    if (!open_.emplace(id, controller).second) SDL_GameControllerClose(controller);
  } else if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
    const auto found = open_.find(event.cdevice.which);
    if (found == open_.end()) return;
    SDL_GameControllerClose(found->second);
    open_.erase(found);
  }
}

Keys Controllers::Sample() const {
  Keys keys;
  if (SDL_GetKeyboardFocus() == nullptr) return keys;
  for (const auto& [id, controller] : open_)
    keys = either(keys, keysFromController(read(controller)));
  return keys;
}

}  // namespace kolvex
