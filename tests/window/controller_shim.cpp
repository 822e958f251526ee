// Test code only, never part of the game: preloaded into the game's process
// (LD_PRELOAD), it plugs in SDL's virtual game controllers there and works their buttons
// and sticks on the test's command. SDL keeps virtual joysticks inside the process that
// attaches them, so this is the one way a test outside can hold one.
//
// The commands come a line each through the FIFO named by KOLVEX_TEST_CONTROLLERS:
//   attach SLOT | detach SLOT | press SLOT BUTTON | release SLOT BUTTON | axis SLOT AXIS VALUE
// SLOT is any word naming one controller; BUTTON and AXIS are SDL's names ("start",
// "dpleft", "leftx"), VALUE SDL's -32768 to 32767.
//
// Threads: none of its own. The commands run on the game's loop thread, inside its
// SDL_PollEvent, and wait there until the game has started SDL's game controllers.
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

namespace {

std::map<std::string, SDL_Joystick*> plugged;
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

void run(const std::string& line) {
  std::istringstream words(line);
  std::string command, slot, part;
  int value = 0;
  words >> command >> slot >> part >> value;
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
    const char* path = std::getenv("KOLVEX_TEST_CONTROLLERS");
    fifo = path ? open(path, O_RDONLY | O_NONBLOCK) : -1;
  }
  if (fifo < 0) return;
  char buffer[512];
  for (ssize_t n; (n = read(fifo, buffer, sizeof buffer)) > 0;) received.append(buffer, n);
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER) == 0) return;
  for (std::size_t end; (end = received.find('\n')) != std::string::npos;) {
    const std::string line = received.substr(0, end);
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
