// The start-up probe's view of sway (a Wayland compositor): the program's window from
// sway's window events over its IPC socket, the first frame from grim's screenshots of the
// output's centre (sway puts the one window over it, floating and centred or tiled to
// fill the output, and only the window's own frames paint it), closing by SIGTERM, which
// SDL takes as a close. No keys: the compositor's virtual keyboard is the only way in,
// and SDL's Wayland keyboard code of these versions crashes on it.
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>
#include <string>

#include "bench/startup/screen.h"

namespace startup {
namespace {

constexpr char magic[] = "i3-ipc";
constexpr std::size_t magicLength = sizeof magic - 1;
constexpr std::uint32_t subscribeMessage = 2, getOutputsMessage = 3;
constexpr std::uint32_t windowEvent = 0x80000003u;

bool readFully(int fd, void* into, std::size_t size) {
  auto* at = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t n = read(fd, at, size);
    if (n <= 0) return false;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// The 4 x 4 pixels at (x, y) of the screen, by grim: true when any is not black.
bool grimSeesSomething(int x, int y) {
  const std::string command =
      "grim -g '" + std::to_string(x - 2) + "," + std::to_string(y - 2) + " 4x4' -t ppm -";
  FILE* grim = popen(command.c_str(), "r");
  if (grim == nullptr) return false;
  std::string image;
  char buffer[256];
  for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, grim)) > 0;)
    image.append(buffer, n);
  pclose(grim);
  // "P6", width, height, maximum, one blank, then the pixels.
  std::size_t at = 0;
  for (int field = 0; field < 4; ++field) {
    at = image.find_first_not_of(" \t\r\n", at);
    if (at == std::string::npos) return false;
    at = image.find_first_of(" \t\r\n", at);
    if (at == std::string::npos) return false;
  }
  for (std::size_t i = at + 1; i < image.size(); ++i) {
    if (image[i] != 0) return true;
  }
  return false;
}

class SwayScreen final : public Screen {
 public:
  ~SwayScreen() override {
    if (ipc_ >= 0) close(ipc_);
  }

  bool Watch() override {
    const char* path = std::getenv("SWAYSOCK");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path == nullptr || std::strlen(path) >= sizeof address.sun_path) {
      std::fprintf(stderr, "startup_probe: no sway socket (SWAYSOCK)\n");
      return false;
    }
    std::strcpy(address.sun_path, path);
    ipc_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (ipc_ < 0 || connect(ipc_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
      std::fprintf(stderr, "startup_probe: cannot reach sway at %s\n", path);
      return false;
    }
    std::uint32_t type = 0;
    std::string reply;
    if (!Send(getOutputsMessage, "") || !Receive(type, reply)) return false;
    static const std::regex rect(
        R"("rect": \{ "x": (-?\d+), "y": (-?\d+), "width": (\d+), "height": (\d+))");
    std::smatch found;
    if (!std::regex_search(reply, found, rect)) {
      std::fprintf(stderr, "startup_probe: sway told of no output\n");
      return false;
    }
    centreX_ = std::stoi(found[1]) + std::stoi(found[3]) / 2;
    centreY_ = std::stoi(found[2]) + std::stoi(found[4]) / 2;
    // Window events from here on: the program is started only after sway says yes.
    if (!Send(subscribeMessage, R"(["window"])") || !Receive(type, reply)) return false;
    return reply.find("true") != std::string::npos;
  }

  bool WaitForFirstFrame(pid_t pid, const std::function<bool()>& gone) override {
    const std::string ownPid = "\"pid\": " + std::to_string(pid) + ",";
    for (bool mapped = false; !mapped;) {
      if (gone()) return false;
      pollfd events{ipc_, POLLIN, 0};
      if (poll(&events, 1, 1) <= 0) continue;
      std::uint32_t type = 0;
      std::string event;
      if (!Receive(type, event)) return false;
      mapped = type == windowEvent && event.find(R"("change": "new")") != std::string::npos &&
               event.find(ownPid) != std::string::npos;
    }
    while (!grimSeesSomething(centreX_, centreY_)) {
      if (gone()) return false;
    }
    return true;
  }

  bool PressEnter() override { return false; }

  void Close(pid_t pid) override { kill(pid, SIGTERM); }

 private:
  bool Send(std::uint32_t type, const std::string& payload) {
    std::string message(magic, magicLength);
    const auto length = static_cast<std::uint32_t>(payload.size());
    message.append(reinterpret_cast<const char*>(&length), sizeof length);
    message.append(reinterpret_cast<const char*>(&type), sizeof type);
    message += payload;
    return write(ipc_, message.data(), message.size()) == static_cast<ssize_t>(message.size());
  }

  bool Receive(std::uint32_t& type, std::string& payload) {
    char head[magicLength + 8];
    if (!readFully(ipc_, head, sizeof head) || std::memcmp(head, magic, magicLength) != 0) {
      std::fprintf(stderr, "startup_probe: sway's socket said something else\n");
      return false;
    }
    std::uint32_t length = 0;
    std::memcpy(&length, head + magicLength, sizeof length);
    std::memcpy(&type, head + magicLength + 4, sizeof type);
    payload.resize(length);
    return readFully(ipc_, payload.data(), length);
  }

  int ipc_ = -1;
  int centreX_ = 0, centreY_ = 0;
};

}  // namespace

std::unique_ptr<Screen> openSwayScreen() {
  return std::make_unique<SwayScreen>();
}

}  // namespace startup
