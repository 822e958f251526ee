#include "virtual_controllers.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <thread>

#include "harness.h"

namespace kolvex::testing {

VirtualControllers::VirtualControllers() {
  char dir[] = "/tmp/kolvex-controllers-XXXXXX";
  if (mkdtemp(dir) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = dir;
  path_ = dir_ + "/commands";
  if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  // A game that ended early makes a write fail, not the tests die.
  std::signal(SIGPIPE, SIG_IGN);
}

VirtualControllers::~VirtualControllers() {
  if (fifo_ >= 0) close(fifo_);
  unlink(path_.c_str());
  rmdir(dir_.c_str());
}

std::vector<std::string> VirtualControllers::Environment() const {
  return {"LD_PRELOAD=" KOLVEX_CONTROLLER_SHIM, "KOLVEX_TEST_CONTROLLERS=" + path_};
}

void VirtualControllers::Send(const std::string& line) {
  // The game opens its end at its first event pump; one that never does fails the test
  // rather than hanging it.
  for (int tries = 0; fifo_ < 0 && tries < 500; ++tries) {
    fifo_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    if (fifo_ < 0 && errno == ENXIO) std::this_thread::sleep_for(20ms);
  }
  const std::string text = line + "\n";
  if (fifo_ < 0 || write(fifo_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("cannot write to the game's controller shim");
  }
}

void VirtualControllers::Attach(const std::string& slot) {
  Send(cat("attach ", slot));
}
void VirtualControllers::Detach(const std::string& slot) {
  Send(cat("detach ", slot));
}
void VirtualControllers::Press(const std::string& slot, const std::string& button) {
  Send(cat("press ", slot, " ", button));
}
void VirtualControllers::Release(const std::string& slot, const std::string& button) {
  Send(cat("release ", slot, " ", button));
}
void VirtualControllers::Axis(const std::string& slot, const std::string& axis, int value) {
  Send(cat("axis ", slot, " ", axis, " ", value));
}

void VirtualControllers::Tap(const std::string& slot, const std::string& button) {
  Press(slot, button);
  std::this_thread::sleep_for(pressHold);
  Release(slot, button);
}

}  // namespace kolvex::testing
