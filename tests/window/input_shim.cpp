// Test code only, never part of the game: preloaded into the game's process
// (LD_PRELOAD), it plugs in SDL's virtual game controllers there and works their buttons
// and sticks on the test's command, and holds keys. SDL keeps virtual joysticks inside the
// process that attaches them, so this is the one way a test outside can hold one. Keys
// are held by adding them to what SDL_GetKeyboardState gives the game: where no real key
// press can be sent (a Wayland compositor's virtual keyboard crashes SDL's own keyboard
// code), the game still reads its keys the one way it always does.
//
// The commands come a line each through the FIFO named by KOLVEX_TEST_INPUT:
//   attach SLOT | detach SLOT | press SLOT BUTTON | release SLOT BUTTON | axis SLOT AXIS VALUE
//   keydown KEY | keyup KEY
// SLOT is any word naming one controller; BUTTON and AXIS are SDL's names ("start",
// "dpleft", "leftx"), VALUE SDL's -32768 to 32767; KEY is SDL's scancode name ("Return",
// "Left", "Space").
//
// Threads: none of its own. The commands run on the game's loop thread, inside its
// SDL_PollEvent; a controller's wait there until the game has started SDL's game
// controllers, and those after it with it, so that they keep their order.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bitset>
#include <cstdlib>
#include <cstring>
#include <map>
#include <sstream>
#include <string>

namespace {

std::map<std::string, SDL_Joystick*> plugged;
std::bitset<SDL_NUM_SCANCODES> heldKeys;
std::string received;  // read but not yet run

int deviceIndexOf(SDL_Joystick* joystick) {
  const SDL_JoystickID id = SDL_JoystickInstanceID(joystick);
  for (int i = 0; i < SDL_NumJoysticks(); ++i) {
    if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
  }
  return -1;
}

void attach(const std::string& slot) {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  // Every button and axis of SDL's game controller, in its order: SDL maps them one to one.
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Kolvex test controller";
  const int index = SDL_JoystickAttachVirtualEx(&desc);
  if (index >= 0) plugged[slot] = SDL_JoystickOpen(index);
}

void detach(const std::string& slot) {
  const auto found = plugged.find(slot);
  if (found == plugged.end()) return;
  const int index = deviceIndexOf(found->second);
  SDL_JoystickClose(found->second);
  plugged.erase(found);
  if (index >= 0) SDL_JoystickDetachVirtual(index);
}

bool isKeyCommand(const std::string& command) {
  return command == "keydown" || command == "keyup";
}

void run(const std::string& line) {
  std::istringstream words(line);
  std::string command, slot, part;
  int value = 0;
  words >> command >> slot >> part >> value;
  if (isKeyCommand(command)) {
    const SDL_Scancode key = SDL_GetScancodeFromName(slot.c_str());
    if (key != SDL_SCANCODE_UNKNOWN) heldKeys[key] = command == "keydown";
    return;
  }
  if (command == "attach") return attach(slot);
  if (command == "detach") return detach(slot);
  const auto found = plugged.find(slot);
  if (found == plugged.end()) return;
  if (command == "press" || command == "release") {
    SDL_JoystickSetVirtualButton(found->second, SDL_GameControllerGetButtonFromString(part.c_str()),
                                 command == "press" ? SDL_PRESSED : SDL_RELEASED);
  } else if (command == "axis") {
    SDL_JoystickSetVirtualAxis(found->second, SDL_GameControllerGetAxisFromString(part.c_str()),
                               static_cast<Sint16>(value));
  }
}

void takeCommands() {
  static int fifo = -2;
  if (fifo == -2) {
    const char* path = std::getenv("KOLVEX_TEST_INPUT");
    fifo = path ? open(path, O_RDONLY | O_NONBLOCK) : -1;
  }
  if (fifo < 0) return;
  char buffer[512];
  for (ssize_t n; (n = read(fifo, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
  const bool controllersUp = SDL_WasInit(SDL_INIT_GAMECONTROLLER) != 0;
  for (std::size_t end; (end = received.find('\n')) != std::string::npos;) {
    const std::string line = received.substr(0, end);
    if (!controllersUp && !isKeyCommand(line.substr(0, line.find(' ')))) return;
    received.erase(0, end + 1);
    run(line);
  }
}

}  // namespace

extern "C" int SDL_PollEvent(SDL_Event* event) {
  using PollEvent = int (*)(SDL_Event*);
  static const auto real = reinterpret_cast<PollEvent>(dlsym(RTLD_NEXT, "SDL_PollEvent"));
  takeCommands();
  return real(event);
}

extern "C" const Uint8* SDL_GetKeyboardState(int* numkeys) {
  using GetKeyboardState = const Uint8* (*)(int*);
  static const auto real =
      reinterpret_cast<GetKeyboardState>(dlsym(RTLD_NEXT, "SDL_GetKeyboardState"));
  int count = 0;
  const Uint8* state = real(&count);
  if (numkeys != nullptr) *numkeys = count;
  if (heldKeys.none()) return state;
  static Uint8 withHeld[SDL_NUM_SCANCODES];
  const auto n = static_cast<std::size_t>(std::clamp(count, 0, int{SDL_NUM_SCANCODES}));
  std::memcpy(withHeld, state, n);
  for (std::size_t key = 0; key < n; ++key) withHeld[key] |= heldKeys[key] ? 1 : 0;
  return withHeld;
}
