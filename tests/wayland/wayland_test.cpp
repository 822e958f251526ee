// The real game on a headless Wayland compositor with no X server (sway, compositor.sh), at
// each output scale: its window as the compositor shows it, what it shows read back from
// screenshots at the output's real pixels by the screen reader, keys held through the
// input shim (the compositor's virtual keyboard crashes SDL's own Wayland keyboard code),
// how a run ends there, and how the window follows its output's scale; and the window on
// GNOME's mutter, which draws no decorations.
#include <SDL.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <optional>
#include <ostream>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "compositor.h"
#include "fatal_line.h"
#include "process.h"
#include "protocol_trace.h"
#include "screen_checks.h"
#include "screen_reader.h"
#include "shim_input.h"

namespace kolvex::testing {
namespace {

// The files of shared libraries a process has mapped.
std::set<std::string> mappedLibraries(pid_t pid) {
  std::ifstream maps(cat("/proc/", pid, "/maps"));
  std::set<std::string> libraries;
  for (std::string line; std::getline(maps, line);) {
    const std::size_t path = line.find('/');
    if (path != std::string::npos && line.find(".so", path) != std::string::npos) {
      libraries.insert(line.substr(path));
    }
  }
  return libraries;
}

// The shim of no_vulkan_shim.cpp, preloaded through a link in a folder of its own, whose
// path holds none of the spaces and colons the loader splits LD_PRELOAD at.
class NoVulkanShim {
 public:
  NoVulkanShim() {
    char dir[] = "/tmp/kolvex-no-vulkan-XXXXXX";
    if (mkdtemp(dir) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = dir;
    const std::string shim = KOLVEX_NO_VULKAN_SHIM;
    link_ = dir_ + shim.substr(shim.rfind('/'));
    if (symlink(shim.c_str(), link_.c_str()) != 0) throw std::runtime_error("symlink failed");
  }
  ~NoVulkanShim() {
    unlink(link_.c_str());
    rmdir(dir_.c_str());
  }
  NoVulkanShim(const NoVulkanShim&) = delete;
  NoVulkanShim& operator=(const NoVulkanShim&) = delete;
  std::string Preload() const { return "LD_PRELOAD=" + link_; }

 private:
  std::string dir_, link_;
};

struct OutputScale {
  std::string name;
  int scale;
};

std::ostream& operator<<(std::ostream& out, const OutputScale& s) {
  return out << s.name;
}

class WaylandTest : public ::testing::TestWithParam<OutputScale> {
 protected:
  void SetUp() override {
    for (const char* tool : {"sway", "swaymsg", "grim", "jq"}) {
      if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
  }

  int Scale() const { return GetParam().scale; }

  // The game in a fresh compositor at the test's scale, its window shown.
  void Start(const Environment& more = {}) {
    compositor_.emplace(Scale());
    Environment environment = compositor_->ClientEnvironment();
    environment.push_back("SDL_AUDIODRIVER=dummy");
    for (const Environment& part : {keys_.Environment(), more}) {
      environment.insert(environment.end(), part.begin(), part.end());
    }
    game_.emplace(KOLVEX_EXECUTABLE, environment);
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!view_ && game_->Running() && std::chrono::steady_clock::now() < end) {
      view_ = compositor_->ViewOf(game_->Id());
      if (!view_) std::this_thread::sleep_for(20ms);
    }
    ASSERT_TRUE(view_.has_value()) << "no window; standard error: " << game_->ErrorOutput();
  }

  Image Screenshot() const { return compositor_->Screenshot(*view_); }

  Image Await(const std::string& what, const Check& check, Duration limit = 30s) {
    return awaitScreen(what, check, [this] { return Screenshot(); }, limit);
  }
  Check ScreenAtScale(Screen screen) const { return screenAt(screen, Scale()); }

  // The falling piece once it is other than before.
  Cells AwaitChange(const Cells& before) {
    const auto moved = [&](const Image& img) {
      const Cells c = fallingCells(img);
      return c.size() == 4 && c != before;
    };
    return fallingCells(waitForShot([this] { return Screenshot(); }, moved, 10s).first);
  }

  void CloseAndExpectCleanExit() {
    ASSERT_TRUE(compositor_->Close(*view_)) << "swaymsg could not close the window";
    const std::optional<int> status = game_->WaitForExit(30s);
    ASSERT_TRUE(status.has_value()) << "still running 30 s after the close";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(game_->ErrorOutput(), "");
  }

  ShimInput keys_;
  std::optional<Compositor> compositor_;
  std::optional<Program> game_;
  std::optional<View> view_;
};

// 200 x 400 logical at every scale, named for its .desktop file, and the title screen at
// the output's real pixels: at 2 every pixel of the game a uniform 2 x 2 block.
TEST_P(WaylandTest, OpensItsWindowAndShowsTheTitleAtTheOutputsPixels) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(view_->appId, "kolvex");
  EXPECT_EQ(view_->title, "Kolvex");
  EXPECT_EQ(std::make_pair(view_->width, view_->height), std::make_pair(screenWidth, screenHeight))
      << "logical size";
  const Image title = Await("title", ScreenAtScale(Screen::Title));
  EXPECT_EQ(std::make_pair(title.width, title.height),
            std::make_pair(screenWidth * Scale(), screenHeight * Scale()));
  // Drawn by the game into shared memory: no OpenGL or Vulkan stack, nor a GPU driver, in
  // the process (they would cost several times the memory of all the rest).
  const std::regex gpuStack(R"(/lib(EGL|GL|GLX|GLESv2|gallium|LLVM|vulkan)[-_.]|_dri\.so)");
  for (const std::string& library : mappedLibraries(game_->Id())) {
    EXPECT_FALSE(std::regex_search(library, gpuStack)) << library << " is loaded";
  }
  CloseAndExpectCleanExit();
}

// The compositor draws a buffer of fewer pixels scaled up, which no screenshot tells from
// one at the output's scale: the buffers the game gave it do.
TEST_P(WaylandTest, DrawsItsPictureInBuffersAtTheOutputsScale) {
  ASSERT_NO_FATAL_FAILURE(Start({"WAYLAND_DEBUG=client"}));
  Await("title", ScreenAtScale(Screen::Title));
  ASSERT_TRUE(compositor_->Close(*view_));
  ASSERT_TRUE(game_->WaitForExit(30s).has_value());
  const WindowBuffers buffers = windowBuffers(game_->ErrorOutput());
  const std::set<std::pair<int, int>> full = {{screenWidth * Scale(), screenHeight * Scale()}};
  EXPECT_EQ(buffers.sizes, full) << "sizes of the buffers of the window's surface";
  EXPECT_EQ(buffers.attachedWhileHeld, 0) << "buffers drawn again before the compositor let go";
  // Shown at the window's logical size by a buffer scale (1 is the protocol's default, so
  // it need not be set) or by a viewport.
  const bool byScale = buffers.scales == std::set<int>{Scale()} ||
                       (Scale() == 1 && buffers.scales.empty() && buffers.destinations.empty());
  const bool byViewport =
      buffers.destinations == std::set<std::pair<int, int>>{{screenWidth, screenHeight}} &&
      (buffers.scales.empty() || buffers.scales == std::set<int>{1});
  EXPECT_TRUE(byScale || byViewport)
      << "buffer scales set on the window's surface: " << ::testing::PrintToString(buffers.scales)
      << "; its viewport's sizes: " << ::testing::PrintToString(buffers.destinations);
  // A fixed size, so that a tiling compositor floats the window rather than stretching it
  // (libwayland 1.23 writes an object as xdg_toplevel#N, earlier ones as xdg_toplevel@N).
  for (const char* request : {"set_min_size", "set_max_size"}) {
    EXPECT_TRUE(std::regex_search(game_->ErrorOutput(),
                                  std::regex(cat(R"(xdg_toplevel[@#]\d+\.)", request, R"(\()",
                                                 screenWidth, ", ", screenHeight, R"(\))"))))
        << "no " << request << "(" << screenWidth << ", " << screenHeight << ")";
  }
}

// What the window's scale goes through while the game runs: sway's commands, and the scale
// of the window's output after them.
struct ScaleChange {
  std::string what;
  std::vector<std::string> commands;
  int scale;
};

// The output's scale changed while the game runs (a setting changed), and the window moved
// to an output of another scale (a laptop's panel and a monitor): within a frame or two of
// being told, the game's buffers are at the new scale, each game pixel a whole block.
TEST_P(WaylandTest, FollowsItsOutputsScaleWhileItRuns) {
  ASSERT_NO_FATAL_FAILURE(Start({"WAYLAND_DEBUG=client"}));
  Await("title", ScreenAtScale(Screen::Title));
  const int other = 3 - Scale();
  const std::string window = cat("[con_id=", view_->id, "] ");
  const std::vector<ScaleChange> changes = {
      // Kept whole on the output as its logical size changes.
      {"its output's scale set",
       {cat("output HEADLESS-1 scale ", other), window + "move position 0 0"},
       other},
      {"and set back",
       {cat("output HEADLESS-1 scale ", Scale()), window + "move position 0 0"},
       Scale()},
      // Placed whole on it too: Debian 14's sway (1.12) keeps the window's place relative
      // to the first output's corner, half off the second one.
      {"moved to a second output of the other scale",
       {"create_output", cat("output HEADLESS-2 position 2000 0 scale ", other),
        window + "move container to output HEADLESS-2", window + "move position 0 0"},
       other},
      {"and moved back",
       {window + "move container to output HEADLESS-1", window + "move position 0 0"},
       Scale()},
  };
  for (const ScaleChange& change : changes) {
    SCOPED_TRACE(change.what);
    const std::vector<AttachedBuffer> before = windowBuffers(game_->ErrorOutput()).attached;
    ASSERT_FALSE(before.empty());
    for (const std::string& command : change.commands) {
      ASSERT_TRUE(compositor_->Message(command)) << command;
    }
    const auto atScale = [&](const AttachedBuffer& b) {
      return b.width == screenWidth * change.scale && b.height == screenHeight * change.scale &&
             b.scale == change.scale;
    };
    std::vector<AttachedBuffer> attached;
    const auto end = std::chrono::steady_clock::now() + 5s;
    do {
      attached = windowBuffers(game_->ErrorOutput()).attached;
      if (attached.size() > before.size() && atScale(attached.back())) break;
      std::this_thread::sleep_for(50ms);
    } while (std::chrono::steady_clock::now() < end);
    ASSERT_GT(attached.size(), before.size()) << "no frame since";
    ASSERT_TRUE(atScale(attached.back())) << "the latest buffer is " << attached.back();
    // The first buffer at the new scale, and the first after the compositor last told of
    // outputs before it: one frame may already have been on its way.
    const auto since = attached.begin() + static_cast<std::ptrdiff_t>(before.size());
    const auto followed = std::find_if(since, attached.end(), atScale);
    const auto told = std::find_if(
        since, followed, [&](const AttachedBuffer& b) { return b.told == followed->told; });
    EXPECT_LE(followed - told, 2) << "buffers at the old scale after being told: "
                                  << ::testing::PrintToString(std::vector(told, followed));
    EXPECT_TRUE(std::all_of(followed, attached.end(), atScale))
        << "a buffer at another scale after";
    // And what the output shows, at its real pixels.
    view_ = compositor_->ViewOf(game_->Id());
    ASSERT_TRUE(view_.has_value());
    awaitScreen(
        "title", screenAt(Screen::Title, change.scale),
        [&] { return compositor_->Screenshot(*view_, change.scale); }, 5s);
  }
  ASSERT_TRUE(compositor_->Close(*view_));
  EXPECT_EQ(game_->WaitForExit(10s), std::optional<int>(0));
}

TEST_P(WaylandTest, EnterStartsPlayAndLeftAndRightMoveThePiece) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Await("title", ScreenAtScale(Screen::Title));
  keys_.Press("Return");
  const Cells cells = fallingCells(Await("playing", freshPlayAt(Scale())));
  ASSERT_EQ(cells.size(), 4u);

  // Gravity may move it down meanwhile; the shape and the column tell the moves apart.
  keys_.Press("Left");
  const Cells left = AwaitChange(cells);
  EXPECT_EQ(shapeOf(left), shapeOf(cells)) << "Left changed the piece's shape";
  EXPECT_EQ(leftColumn(left), leftColumn(cells) - 1) << "Left did not move one column left";
  keys_.Press("Right");
  const Cells right = AwaitChange(left);
  EXPECT_EQ(shapeOf(right), shapeOf(left)) << "Right changed the piece's shape";
  EXPECT_EQ(leftColumn(right), leftColumn(left) + 1) << "Right did not move one column right";
  CloseAndExpectCleanExit();
}

// The compositor gone in the middle of a run, as a lost X server: the game's own line.
TEST_P(WaylandTest, LosingTheCompositorEndsTheRunWithTheFatalLine) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Await("title", ScreenAtScale(Screen::Title));
  compositor_->Kill();
  const std::optional<int> status = game_->WaitForExit(30s);
  ASSERT_TRUE(status.has_value()) << "still running 30 s after the compositor went";
  EXPECT_EQ(*status, 1);
  EXPECT_TRUE(std::regex_match(game_->ErrorOutput(),
                               fatalLinePattern("Lost the connection to the display")))
      << game_->ErrorOutput();
}

// Drivers named in order: one that cannot start (no X server here) is passed over for the
// next.
TEST_P(WaylandTest, PassesOverADriverThatCannotStart) {
  ASSERT_NO_FATAL_FAILURE(Start({"SDL_VIDEODRIVER=x11,wayland"}));
  Await("title", ScreenAtScale(Screen::Title));
  CloseAndExpectCleanExit();
}

// With no EGL, SDL 2.30 and later (sdl2-compat too) make the Wayland window without it,
// and the game shows its title there as anywhere. SDL 2.26 starts EGL for every window
// that is not a Vulkan one; the game makes it a Vulkan one there, and with SDL saying it
// has no Vulkan either, no window is made at all: the one fatal line names the driver and
// why.
TEST_P(WaylandTest, WithNoEglShowsTheTitleOrEndsWithOneLineNamingTheDriver) {
  const Environment noEgl = {"SDL_VIDEODRIVER=wayland,x11",
                             "__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent.json"};
  SDL_version sdl{};
  SDL_GetVersion(&sdl);  // the library the game loads too, sdl2-compat where it is SDL 2
  if (SDL_VERSIONNUM(sdl.major, sdl.minor, sdl.patch) >= SDL_VERSIONNUM(2, 30, 0)) {
    ASSERT_NO_FATAL_FAILURE(Start(noEgl));
    Await("title", ScreenAtScale(Screen::Title));
    CloseAndExpectCleanExit();
    return;
  }
  compositor_.emplace(Scale());
  const NoVulkanShim noVulkan;
  Environment environment = compositor_->ClientEnvironment();
  environment.push_back("SDL_AUDIODRIVER=dummy");
  environment.insert(environment.end(), noEgl.begin(), noEgl.end());
  environment.push_back(noVulkan.Preload());
  Program game(KOLVEX_EXECUTABLE, environment);
  const std::optional<int> status = game.WaitForExit(30s);
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_EQ(*status, 1);
  EXPECT_TRUE(std::regex_match(
      game.ErrorOutput(),
      fatalLinePattern(R"(No video driver could show the window \(wayland: .+\))")))
      << game.ErrorOutput();
}

// On GNOME's mutter, which draws no decorations: libdecor (through SDL) draws the title bar,
// with the game's title, beside the game's own shared-memory buffers. Mutter headless takes
// no screenshots, so libwayland's trace tells what the window is made of.
TEST(MutterTest, ShowsTheWindowInLibdecorsFrame) {
  for (const char* tool : {"mutter", "dbus-run-session"}) {
    if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  Compositor mutter(Compositor::Mutter{});
  Environment environment = mutter.ClientEnvironment();
  environment.push_back("SDL_AUDIODRIVER=dummy");
  environment.push_back("WAYLAND_DEBUG=client");
  Program game(KOLVEX_EXECUTABLE, environment);
  // Shown once a frame of the game's and a piece of the title bar are on the screen.
  WindowBuffers window;
  const auto end = std::chrono::steady_clock::now() + 10s;
  while (game.Running() && std::chrono::steady_clock::now() < end) {
    window = windowBuffers(game.ErrorOutput());
    if (!window.sizes.empty() && !window.subsurfaceSizes.empty()) break;
    std::this_thread::sleep_for(50ms);
  }
  ASSERT_TRUE(game.Running()) << untracedLines(game.ErrorOutput());
  EXPECT_EQ(window.title, "Kolvex");
  EXPECT_EQ(window.appId, "kolvex");
  EXPECT_EQ(window.sizes, (std::set<std::pair<int, int>>{{screenWidth, screenHeight}}));
  // The title bar: a subsurface as wide as the window.
  EXPECT_TRUE(std::any_of(window.subsurfaceSizes.begin(), window.subsurfaceSizes.end(),
                          [](const auto& size) { return size.first == screenWidth; }))
      << "sizes of the subsurfaces' buffers: " << ::testing::PrintToString(window.subsurfaceSizes);
  // No EGL or Mesa line: no GPU stack on the way.
  EXPECT_EQ(untracedLines(game.ErrorOutput()), "");
}

INSTANTIATE_TEST_SUITE_P(Scales, WaylandTest,
                         ::testing::Values(OutputScale{"Scale1", 1}, OutputScale{"Scale2", 2}),
                         [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace kolvex::testing
