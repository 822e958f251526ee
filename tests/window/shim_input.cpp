#include "shim_input.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <stdexcept>
#include <thread>

#include "process.h"

namespace kolvex::testing {

ShimInput::ShimInput() {
  char dir[] = "/tmp/kolvex-input-XXXXXX";
  if (mkdtemp(dir) == nullptr) throw std::runtime_error("mkdtemp failed");
  dir_ = dir;
  path_ = dir_ + "/commands";
  if (mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
  // The loader splits LD_PRELOAD at spaces and colons, which a build's path may hold: the
  // shim is preloaded through a link of its own name in this folder, whose path has none.
  const std::string shim = KOLVEX_INPUT_SHIM;
  shimLink_ = dir_ + shim.substr(shim.rfind('/'));
  if (symlink(shim.c_str(), shimLink_.c_str()) != 0) throw std::runtime_error("symlink failed");
  // A game that ended early makes a write fail, not the tests die.
  std::signal(SIGPIPE, SIG_IGN);
}

ShimInput::~ShimInput() {
  if (fifo_ >= 0) close(fifo_);
  unlink(path_.c_str());
  unlink(shimLink_.c_str());
  rmdir(dir_.c_str());
}

std::vector<std::string> ShimInput::Environment() const {
  return {"LD_PRELOAD=" + shimLink_, "KOLVEX_TEST_INPUT=" + path_};
}

void ShimInput::Send(const std::string& line) {
  // The game opens its end at its first event pump; one that never does fails the test
  // rather than hanging it.
  for (int tries = 0; fifo_ < 0 && tries < 500; ++tries) {
    fifo_ = open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fifo_ < 0 && errno == ENXIO) std::this_thread::sleep_for(20ms);
  }
  const std::string text = line + "\n";
  if (fifo_ < 0 || write(fifo_, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    throw std::runtime_error("cannot write to the game's input shim");
  }
}

void ShimInput::KeyDown(const std::string& key) {
  Send(cat("keydown ", key));
}
void ShimInput::KeyUp(const std::string& key) {
  Send(cat("keyup ", key));
}

void ShimInput::Press(const std::string& key) {
  KeyDown(key);
  std::this_thread::sleep_for(pressHold);
  KeyUp(key);
}

}  // namespace kolvex::testing
