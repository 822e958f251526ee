#pragma once

// What the Wayland window tests drive: a headless sway of their own (compositor.sh), with
// no X server, the real game in it, keys held through the input shim, screenshots of the
// game's window by grim at the output's real pixels, and its window as sway's tree shows
// it.

#include <sys/types.h>

#include <optional>
#include <string>

#include "image.h"
#include "process.h"

namespace kolvex::testing {

// A window as sway shows it, in logical pixels, its content without borders.
struct View {
  long id = 0;  // sway's con_id
  std::string appId, title;
  int x = 0, y = 0, width = 0, height = 0;
};

class Compositor {
 public:
  // sway with one output at the scale; throws when it does not start.
  explicit Compositor(int scale);
  // GNOME's mutter, headless, with one virtual monitor at scale 1: no server-side
  // decorations, and none of sway's commands or screenshots (ViewOf, Screenshot, Close,
  // Message fail there).
  struct Mutter {};
  explicit Compositor(Mutter);
  ~Compositor();
  Compositor(const Compositor&) = delete;
  Compositor& operator=(const Compositor&) = delete;

  // For a client: the compositor's variables, DISPLAY unset.
  const Environment& ClientEnvironment() const { return client_; }
  // The window of the process, once it has a size.
  std::optional<View> ViewOf(pid_t pid) const;
  // The view's content at the output's real pixels (at `scale`'s where the outputs' scales
  // differ); empty when grim fails.
  Image Screenshot(const View& view, int scale = 0) const;
  // Runs swaymsg with the words given; false when it fails.
  bool Message(const std::string& command) const;
  // What the close button asks for (xdg_toplevel close).
  bool Close(const View& view) const;
  // Ends sway at once, as when it crashes: its clients lose their connection.
  void Kill();

 private:
  std::optional<std::string> Run(const std::string& command) const;
  void Take(const std::optional<std::string>& started);

  std::string folder_;
  pid_t pid_ = -1;
  Environment client_;
};

}  // namespace kolvex::testing
