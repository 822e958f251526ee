// The installed game (from the .deb) on a headless Wayland compositor with no X server of its
// own (sway, tests/wayland/compositor.sh), at output scales 1 and 2: its window as the
// compositor shows it, the title screen read at the output's real pixels, Enter starts,
// closing the window ends it with 0. Keys go through the input shim, as in the Wayland
// window tests. With an X server beside the compositor (DISPLAY set too, as in a session
// with XWayland) the game must still show: tests/debian13/run.sh runs that case where the
// SDL prefers Wayland (sdl2-compat).
#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <utility>

#include "compositor.h"
#include "harness.h"
#include "process.h"
#include "screen_checks.h"
#include "screen_reader.h"
#include "shim_input.h"

namespace kolvex::testing {
namespace {

struct WaylandCase {
  std::string name;
  int scale;
  bool xServerBeside;
};

std::ostream& operator<<(std::ostream& out, const WaylandCase& c) {
  return out << c.name;
}

class InstalledOnWayland : public ::testing::TestWithParam<WaylandCase> {};

TEST_P(InstalledOnWayland, OpensOnTheTitleScreenPlaysOnEnterAndClosesCleanly) {
  const WaylandCase& c = GetParam();
  for (const char* tool : {"sway", "swaymsg", "grim", "jq"}) {
    ASSERT_TRUE(onPath(tool)) << tool << " is not installed";
  }
  Compositor compositor(c.scale);
  std::optional<XServer> beside;
  ShimInput keys;
  Environment environment = compositor.ClientEnvironment();
  environment.push_back("SDL_AUDIODRIVER=dummy");
  if (c.xServerBeside) {
    beside.emplace(1024, 768);
    environment.push_back("DISPLAY=" + beside->Name());
  }
  const Environment shim = keys.Environment();
  environment.insert(environment.end(), shim.begin(), shim.end());
  Program game(KOLVEX_DEB_TEST_GAME, environment);

  std::optional<View> view;
  const auto end = std::chrono::steady_clock::now() + 60s;
  while (!view && game.Running() && std::chrono::steady_clock::now() < end) {
    view = compositor.ViewOf(game.Id());
    if (!view) std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(view.has_value()) << "no window in the compositor; standard error: "
                                << game.ErrorOutput();
  EXPECT_EQ(view->appId, "kolvex");
  EXPECT_EQ(view->title, "Kolvex");
  EXPECT_EQ(std::make_pair(view->width, view->height), std::make_pair(screenWidth, screenHeight))
      << "logical size";

  const auto shoot = [&] { return compositor.Screenshot(*view); };
  const Image title = awaitScreen("title", screenAt(Screen::Title, c.scale), shoot, 30s);
  EXPECT_EQ(std::make_pair(title.width, title.height),
            std::make_pair(screenWidth * c.scale, screenHeight * c.scale))
      << "the window's real pixels";

  keys.Press("Return");
  awaitScreen("playing", screenAt(Screen::Playing, c.scale), shoot, 10s);

  ASSERT_TRUE(compositor.Close(*view)) << "swaymsg could not close the window";
  const std::optional<int> status = game.WaitForExit(30s);
  ASSERT_TRUE(status.has_value()) << "still running 30 s after the close";
  EXPECT_EQ(*status, 0);
  EXPECT_EQ(game.ErrorOutput(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, InstalledOnWayland,
                         ::testing::Values(WaylandCase{"Scale1", 1, false},
                                           WaylandCase{"Scale2", 2, false},
                                           WaylandCase{"Scale1WithAnXServerBeside", 1, true}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace kolvex::testing
