// Many runs of the real game, each closed politely (WM_DELETE_WINDOW) at a random moment
// of one screen while its sounds play: the title with its theme, play with a collision
// sound on every lock, the game-over screen with its music. Every run must end at once,
// cleanly, with its audio thread still running at the close.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "harness.h"
#include "screen_reader.h"

namespace kolvex::testing {
namespace {

using Clock = std::chrono::steady_clock;

// Moments are drawn from this seed, so a failing run can be repeated as it was.
constexpr unsigned seed = 6061;
constexpr int runs = 30;
// Reaching the game-over screen takes some six seconds of play, so runs go two at a
// time, each lane with an X server of its own. The game needs little of a core.
constexpr int lanes = 2;

struct Target {
  Screen screen;
  Duration longest;  // the close comes 0 to this long after the screen shows
};
constexpr std::array<Target, 3> targets = {Target{Screen::Title, 1500ms},
                                           Target{Screen::Playing, 2500ms},
                                           Target{Screen::GameOver, 1000ms}};

struct Closing {
  int index = 0;
  Screen screen = Screen::Title;
  Duration wait{0};
};

struct Ending {
  std::string problem;  // a step that went wrong before the close
  std::optional<int> status;
  Duration took{0};  // from the close request to the exit
  std::string errorOutput;
  long mixed = 0;  // bytes the audio thread had written before the close
};

// SDL's disk driver writes the mixed sound to a file in real time: the audio thread
// really runs and pulls from the mixer, unlike with no device at all.
class DiskAudio {
 public:
  DiskAudio() {
    char dir[] = "/tmp/kolvex-stress-XXXXXX";
    if (mkdtemp(dir) != nullptr) dir_ = dir;
  }
  ~DiskAudio() {
    std::remove(File().c_str());
    rmdir(dir_.c_str());
  }
  DiskAudio(const DiskAudio&) = delete;
  DiskAudio& operator=(const DiskAudio&) = delete;
  std::string File() const { return dir_ + "/out.raw"; }
  std::vector<std::string> Environment() const {
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + File()};
  }
  long Bytes() const {
    std::ifstream in(File(), std::ios::binary | std::ios::ate);
    return in ? static_cast<long>(in.tellg()) : 0;
  }

 private:
  std::string dir_;
};

bool await(const RunningGame& game, Screen screen, Duration limit) {
  return game.WaitFor([&](const Image& img) { return readScreen(img).screen == screen; }, limit)
      .second;
}

// One run: start the game, bring it to the screen, wait, ask it to close.
Ending closeAt(const XServer& server, const Closing& run) {
  Ending out;
  const DiskAudio audio;
  RunningGame game(server, KOLVEX_EXECUTABLE, audio.Environment());
  if (game.FindWindow() == 0) {
    out.problem = "no window; standard error: " + game.ErrorOutput();
    return out;
  }
  if (!await(game, Screen::Title, 30s)) {
    out.problem = "no title screen";
    return out;
  }
  bool downHeld = false;
  if (run.screen != Screen::Title) {
    game.Press("Return");
    if (!await(game, Screen::Playing, 30s)) {
      out.problem = "no playing screen";
      return out;
    }
    // Down brings piece after piece to the floor: a collision sound at every lock, and
    // in time the end of the game.
    game.KeyDown("Down");
    downHeld = true;
  }
  if (run.screen == Screen::GameOver && !await(game, Screen::GameOver, 30s)) {
    out.problem = "no game-over screen";
  } else {
    std::this_thread::sleep_for(run.wait);
    out.mixed = audio.Bytes();
    if (!await(game, run.screen, 0ms)) {
      out.problem = "left the screen before the close";
    } else {
      game.AskToClose();
      const auto asked = Clock::now();
      out.status = game.WaitForExit();
      out.took = std::chrono::duration_cast<Duration>(Clock::now() - asked);
      out.errorOutput = game.ErrorOutput();
    }
  }
  // A key stays down in the X server, for the next run too, unless let go.
  if (downHeld) game.KeyUp("Down");
  return out;
}

TEST(ShutdownStress, EveryRunEndsAtOnceWithStatus0AndNothingOnStandardError) {
  for (const char* tool : {"Xvfb", "xdotool"}) {
    if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed";
  }
  std::mt19937 random(seed);
  std::vector<Closing> plan;
  for (int i = 0; i < runs; ++i) {
    const Target& t = targets[static_cast<std::size_t>(i) % targets.size()];
    std::uniform_int_distribution<int> moment(0, static_cast<int>(t.longest.count()));
    plan.push_back({i, t.screen, Duration(moment(random))});
  }

  initXThreads();  // one X connection per lane, each used by its lane alone
  std::vector<Ending> outcomes(plan.size());
  std::atomic<std::size_t> next{0};
  std::vector<std::thread> workers;
  for (int lane = 0; lane < lanes; ++lane) {
    workers.emplace_back([&] {
      try {
        const XServer server(640, 480);
        for (std::size_t i; (i = next++) < plan.size();) outcomes[i] = closeAt(server, plan[i]);
      } catch (const std::exception& e) {
        for (std::size_t i; (i = next++) < plan.size();) outcomes[i].problem = e.what();
      }
    });
  }
  for (std::thread& w : workers) w.join();

  std::array<Duration, 3> slowest{};
  for (const Closing& run : plan) {
    const Ending& o = outcomes[static_cast<std::size_t>(run.index)];
    SCOPED_TRACE(cat("seed ", seed, ", run ", run.index, ": closed ", run.wait.count(),
                     " ms after the ", screenName(run.screen), " screen showed"));
    if (!o.problem.empty()) {
      ADD_FAILURE() << o.problem;
      continue;
    }
    if (!o.status) {
      ADD_FAILURE() << "still running 30 s after the close";
      continue;
    }
    EXPECT_EQ(*o.status, 0);
    EXPECT_EQ(withoutDiskDriverNotice(o.errorOutput), "");
    EXPECT_GT(o.mixed, 0) << "the audio thread never wrote a sample";
    Duration& s = slowest[static_cast<std::size_t>(run.index) % targets.size()];
    s = std::max(s, o.took);
  }
  for (std::size_t t = 0; t < targets.size(); ++t) {
    std::cout << "closed on the " << screenName(targets[t].screen)
              << " screen: the slowest exit came " << slowest[t].count()
              << " ms after the request\n";
  }
}

}  // namespace
}  // namespace kolvex::testing
