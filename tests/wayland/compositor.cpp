/*
 * Starts a compositor through a script and talks to it with shell commands run in the environment
 * that the script printed. Both constructors hand the script's output to Take, which fills the
 * folder, process id and client variables the other methods rely on. Queries and requests go
 * through Run, while Kill signals the process directly and the destructor has the script stop what
 * lives in the folder.
 */
#include "compositor.h"

#include <signal.h>
#include <unistd.h>

#include <sstream>
#include <stdexcept>
#include <thread>

namespace kolvex::testing {

namespace {

// The variables compositor.sh prints, a line each: "export NAME=value".
Environment exportsOf(const std::string& text) {
  Environment variables;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("export ", 0) == 0) variables.push_back(line.substr(7));
  }
  return variables;
}

// The "=" is part of the match, so a longer name with the same beginning is not taken. A missing
// name gives an empty string.
std::string valueOf(const Environment& variables, const std::string& name) {
  for (const std::string& v : variables) {
    if (v.rfind(name + "=", 0) == 0) return v.substr(name.size() + 1);
  }
  return {};
}

}  // namespace

Compositor::Compositor(int scale) {
  Take(outputOf({KOLVEX_COMPOSITOR_SCRIPT, "start", std::to_string(scale)}, {}, 150s));
}

Compositor::Compositor(Mutter) {
  Take(outputOf({KOLVEX_COMPOSITOR_SCRIPT, "start-mutter"}, {}, 150s));
}

void Compositor::Take(const std::optional<std::string>& started) {
  if (!started) throw std::runtime_error("compositor.sh start failed");
  const Environment variables = exportsOf(*started);
  folder_ = valueOf(variables, "XDG_RUNTIME_DIR");
  // std::stoi throws if the script printed no process id, so construction fails here too.
  pid_ = std::stoi(valueOf(variables, "KOLVEX_COMPOSITOR_PID"));
  // Bare names without "=" mark variables to unset, unlike the NAME=value entries added below.
  client_ = {"DISPLAY", "WAYLAND_SOCKET"};
  for (const char* name : {"WAYLAND_DISPLAY", "XDG_RUNTIME_DIR", "SWAYSOCK"}) {
    client_.push_back(cat(name, "=", valueOf(variables, name)));
  }
}

Compositor::~Compositor() {
  outputOf({KOLVEX_COMPOSITOR_SCRIPT, "stop", folder_}, {}, 20s);
}

std::optional<std::string> Compositor::Run(const std::string& command) const {
  // With pipefail a failing swaymsg fails the whole pipeline; otherwise only jq's status would
  // count.
  return outputOf({"bash", "-o", "pipefail", "-c", command}, client_);
}

std::optional<View> Compositor::ViewOf(pid_t pid) const {
  // window_rect is relative to rect, so the two are added: 100 and 2 give 102. @tsv escapes tabs
  // inside a title, which keeps the split below sound.
  const std::optional<std::string> found =
      Run(cat("swaymsg -t get_tree | jq -r '.. | objects | select(.pid? == ", pid,
              " and (.type == \"con\" or .type == \"floating_con\"))",
              " | [.id, .app_id // \"\", .name // \"\", .rect.x + .window_rect.x,",
              " .rect.y + .window_rect.y, .window_rect.width, .window_rect.height] | @tsv'"));
  // jq succeeds but prints nothing while no window matches the process.
  if (!found || found->empty()) return std::nullopt;
  std::istringstream fields(*found);
  View view;
  std::string field;
  std::getline(fields, field, '\t');
  view.id = std::stol(field);
  std::getline(fields, view.appId, '\t');
  std::getline(fields, view.title, '\t');
  fields >> view.x >> view.y >> view.width >> view.height;
  if (view.width <= 0 || view.height <= 0) return std::nullopt;
  return view;
}

Image Compositor::Screenshot(const View& view, int scale) const {
  // grim takes the greatest output scale unless told.
  const std::string scaled = scale > 0 ? cat(" -s ", scale) : "";
  const std::optional<std::string> shot =
      Run(cat("grim -t ppm", scaled, " -g '", view.x, ",", view.y, " ", view.width, "x",
              view.height, "' -"));
  if (!shot) return {};
  std::istringstream in(*shot);
  return readPpm(in).value_or(Image{});
}

bool Compositor::Message(const std::string& command) const {
  return Run(cat("swaymsg '", command, "'")).has_value();
}

bool Compositor::Close(const View& view) const {
  return Run(cat("swaymsg '[con_id=", view.id, "]' kill")).has_value();
}

void Compositor::Kill() {
  kill(pid_, SIGKILL);
  // Signal 0 only tests whether the process exists; the wait ends after 200 tries of 10 ms, about
  // two seconds.
  for (int tries = 0; tries < 200 && kill(pid_, 0) == 0; ++tries) {
    std::this_thread::sleep_for(10ms);
  }
}

}  // namespace kolvex::testing
