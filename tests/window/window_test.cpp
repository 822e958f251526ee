// The real game in a real X window (a private Xvfb): its window's properties and what it
// shows on each screen, driven by real key presses and read back from screenshots by the
// screen reader.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "fatal_line.h"
#include "harness.h"
#include "screen_reader.h"
#include "window_fixture.h"

namespace kolvex::testing {
namespace {

// What SDL's disk audio driver wrote: the mixed output as 16-bit stereo at 44100 Hz, in
// real time, so a file offset is a moment of the game.
class SoundOutput {
 public:
  SoundOutput() {
    char dir[] = "/tmp/kolvex-audio-XXXXXX";
    if (mkdtemp(dir) != nullptr) path_ = std::string(dir) + "/out.raw";
  }
  ~SoundOutput() {
    std::remove(path_.c_str());
    rmdir(path_.substr(0, path_.rfind('/')).c_str());
  }
  std::vector<std::string> Environment() const {
    return {"SDL_AUDIODRIVER=disk", "SDL_DISKAUDIOFILE=" + path_};
  }
  // Frames written so far.
  long Now() const {
    std::ifstream in(path_, std::ios::binary | std::ios::ate);
    return in ? static_cast<long>(in.tellg()) / 4 : 0;
  }
  // Waits until `length` of output has been written since frame `from`: the stretch a
  // check reads, counted in what the game played, not in the test's time, which runs
  // ahead of a busy game. False if it never comes.
  bool AwaitPlayed(long from, std::chrono::milliseconds length) const {
    const long frames = framesPerSecond * length.count() / 1000;
    const auto end = std::chrono::steady_clock::now() + 60s;
    while (Now() < from + frames) {
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(10ms);
    }
    return true;
  }
  // The loudest sample of each 10 ms stretch from frame `from` on.
  std::vector<int> Peaks(long from) const {
    std::ifstream in(path_, std::ios::binary);
    in.seekg(from * 4);
    std::vector<int> peaks;
    std::int16_t block[framesPerSecond / 100 * 2];
    while (in.read(reinterpret_cast<char*>(block), sizeof block)) {
      int peak = 0;
      for (const std::int16_t v : block) peak = std::max(peak, std::abs(static_cast<int>(v)));
      peaks.push_back(peak);
    }
    return peaks;
  }

 private:
  static constexpr long framesPerSecond = 44100;
  std::string path_;
};

constexpr int audible = 300;  // about -40 dBFS

int audibleStretches(const std::vector<int>& peaks) {
  return static_cast<int>(
      std::count_if(peaks.begin(), peaks.end(), [](int p) { return p >= audible; }));
}

// The longest run of audible 10 ms stretches.
int longestSound(const std::vector<int>& peaks) {
  int longest = 0, run = 0;
  for (const int p : peaks) {
    run = p >= audible ? run + 1 : 0;
    longest = std::max(longest, run);
  }
  return longest;
}

TEST_F(WindowTest, ThemeOnTheTitleCollisionsInPlayMusicAtGameOver) {
  const SoundOutput sound;
  ASSERT_NO_FATAL_FAILURE(Start({}, sound.Environment()));
  Await("title", checkTitle);
  const long titleFrom = sound.Now();
  ASSERT_TRUE(sound.AwaitPlayed(titleFrom, 1500ms)) << "no sound written on the title";
  const std::vector<int> title = sound.Peaks(titleFrom);
  EXPECT_GE(audibleStretches(title), static_cast<int>(title.size()) * 8 / 10)
      << "the theme should play on the title screen";

  game_->Press("Return");
  Await("playing", checkFreshPlay);
  // Past what was already mixed when Enter came.
  ASSERT_TRUE(sound.AwaitPlayed(sound.Now(), 200ms)) << "no sound written in play";
  const long playFrom = sound.Now();
  ASSERT_TRUE(sound.AwaitPlayed(playFrom, 300ms)) << "no sound written in play";
  EXPECT_EQ(audibleStretches(sound.Peaks(playFrom)), 0) << "the theme should stop in play";

  // Down brings pieces to the floor; each lock rings the short collision sound.
  game_->KeyDown("Down");
  const bool played = sound.AwaitPlayed(playFrom, 2500ms);
  game_->KeyUp("Down");
  ASSERT_TRUE(played) << "no sound written while Down was held";
  const std::vector<int> locks = sound.Peaks(playFrom);
  EXPECT_GT(audibleStretches(locks), 0) << "no collision sound";
  EXPECT_LE(longestSound(locks), 25) << "the collision sound lasts about 0.14 s";

  PlayToGameOver();
  const long overFrom = sound.Now();
  ASSERT_TRUE(sound.AwaitPlayed(overFrom, 2000ms)) << "no sound written at game over";
  const std::vector<int> over = sound.Peaks(overFrom);
  EXPECT_GE(longestSound(over), 100) << "the game-over music should play on";

  game_->AskToClose();
  EXPECT_EQ(game_->WaitForExit(30s), 0);
  // SDL's disk driver announces itself on standard error; nothing else may be there.
  EXPECT_EQ(withoutDiskDriverNotice(game_->ErrorOutput()), "");
}

// The window at each monitor scale: its title, a fixed size (WM size hints with minimum =
// maximum), its place on the monitor and the title screen in it.
struct Scale {
  std::string name;
  std::string dpi;  // Xft.dpi as the resource holds it, empty for unset
  double scale;     // of the window and the picture in it
  int displayWidth = screenW, displayHeight = screenH;
};

std::ostream& operator<<(std::ostream& out, const Scale& s) {
  return out << s.name;
}

class WindowScaleTest : public WindowTest, public ::testing::WithParamInterface<Scale> {};

TEST_P(WindowScaleTest, OpensAFixedSizeWindowTitledKolvex) {
  const Scale& s = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(s.dpi, {}, s.displayWidth, s.displayHeight));
  const int windowWidth = static_cast<int>(screenWidth * s.scale);
  const int windowHeight = static_cast<int>(screenHeight * s.scale);
  const WindowFacts f = game_->Facts();
  EXPECT_EQ(f.title, "Kolvex");
  const auto size = std::make_pair(windowWidth, windowHeight);
  EXPECT_EQ(std::make_pair(f.width, f.height), size);
  EXPECT_TRUE(f.hasMinSize && f.hasMaxSize) << "no size limits: resizable";
  EXPECT_EQ(std::make_pair(f.minWidth, f.minHeight), size);
  EXPECT_EQ(std::make_pair(f.maxWidth, f.maxHeight), size);
  // Centred across the one monitor, a third of the height left over above it.
  EXPECT_EQ(f.x, (s.displayWidth - windowWidth) / 2);
  EXPECT_EQ(f.y, (s.displayHeight - windowHeight) / 3);
  // At a whole scale each pixel of the screen a uniform block, no smoothing; at 1.5 the
  // pixel under the middle of each.
  Await("title", screenAt(Screen::Title, s.scale));
  CloseAndExpectCleanExit();
}

INSTANTIATE_TEST_SUITE_P(
    XftDpi, WindowScaleTest,
    ::testing::Values(Scale{"Unset", "", 1}, Scale{"Dpi192", "192", 2}, Scale{"Dpi144", "144", 1.5},
                      // Figures no desktop means count as unset.
                      Scale{"DpiInf", "inf", 1}, Scale{"DpiTiny", "1e-300", 1},
                      Scale{"Dpi1", "1", 1}, Scale{"Dpi3932", "3932", 1},
                      // Twice the size would not fit a 640 x 480 screen: the largest whole
                      // factor that does.
                      Scale{"Dpi192On640x480", "192", 1, 640, 480},
                      // Three times would not fit 1280 x 1024 either; twice does.
                      Scale{"Dpi288", "288", 2}),
    [](const auto& test) { return test.param.name; });

TEST_F(WindowTest, ShowsTheTitleScreenUntilEnter) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Await("title", checkTitle);
  // Keypad Enter is another key: the title screen stays.
  game_->Press("KP_Enter");
  std::this_thread::sleep_for(150ms);
  EXPECT_EQ(checkTitle(game_->Screenshot()), "") << "after keypad Enter";
  CloseAndExpectCleanExit();
}

TEST_F(WindowTest, EnterStartsPlayLeftRightAndSpaceMoveAndTurnThePiece) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Await("title", checkTitle);
  game_->Press("Return");
  const Image play = Await("playing", checkFreshPlay);
  Cells cells = fallingCells(play);
  for (auto [c, r] : cells) {
    EXPECT_TRUE(c >= 3 && c <= 6) << "piece cell in column " << c << ", outside 3 to 6";
  }
  cells = AwaitTurnablePiece(play);
  ASSERT_EQ(cells.size(), 4u);

  // Gravity may move it down meanwhile; the shape and the column tell the moves apart.
  game_->Press("Left");
  Cells moved = fallingCells(AwaitChange(cells));
  EXPECT_EQ(shapeOf(moved), shapeOf(cells)) << "Left changed the piece's shape";
  EXPECT_EQ(leftColumn(moved), leftColumn(cells) - 1) << "Left did not move one column left";

  cells = moved;
  game_->Press("Right");
  moved = fallingCells(AwaitChange(cells));
  EXPECT_EQ(shapeOf(moved), shapeOf(cells)) << "Right changed the piece's shape";
  EXPECT_EQ(leftColumn(moved), leftColumn(cells) + 1) << "Right did not move one column right";

  cells = moved;
  game_->Press("space");
  const Image turned = game_
                           ->WaitFor([&](const Image& img) {
                             const Cells c = fallingCells(img);
                             return c.size() == 4 && shapeOf(c) != shapeOf(cells);
                           })
                           .first;
  moved = fallingCells(turned);
  EXPECT_EQ(moved.size(), 4u);
  EXPECT_NE(shapeOf(moved), shapeOf(cells)) << "Space did not turn the piece";
  CloseAndExpectCleanExit();
}

// Gravity (a row every 33 ticks) goes on with the focus elsewhere and with the window
// unmapped, as when minimised.
TEST_F(WindowTest, KeepsPlayingUnfocusedAndUnmapped) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Await("title", checkTitle);
  game_->Press("Return");
  const int row = topRow(fallingCells(Await("playing", checkFreshPlay)));
  auto topNow = [&] {
    return topRow(fallingCells(
        game_->WaitFor([](const Image& img) { return fallingCells(img).size() == 4; }).first));
  };

  game_->FocusElsewhere();
  std::this_thread::sleep_for(1500ms);  // about 2.7 rows
  const int unfocused = topNow();
  EXPECT_GE(unfocused, row + 1) << "the piece stopped falling without the focus";

  game_->Unmap();
  std::this_thread::sleep_for(2000ms);  // about 3.6 rows
  game_->Map();
  ASSERT_TRUE(game_->WaitFor([](const Image& img) { return fallingCells(img).size() == 4; }).second)
      << "no piece after mapping the window again";
  EXPECT_GE(topNow(), unfocused + 2) << "the piece stopped falling while unmapped";
  CloseAndExpectCleanExit();
}

TEST_F(WindowTest, HoldingDownEndsTheGameAndRStartsANewOne) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Await("title", checkTitle);
  game_->Press("Return");
  const Image firstPlay = Await("playing", checkFreshPlay);
  PlayToGameOver();

  game_->Press("r");
  const Image again = Await("new-game", checkFreshPlay);
  // The score of the new game reads as the first game's did at its start.
  EXPECT_EQ(readScreen(again).record.score, readScreen(firstPlay).record.score);
  CloseAndExpectCleanExit();
}

TEST_F(WindowTest, ClosesOnTheGameOverScreen) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Await("title", checkTitle);
  game_->Press("Return");
  Await("playing", checkFreshPlay);
  PlayToGameOver();
  CloseAndExpectCleanExit();
}

// The X server gone in the middle of a run: the game's own fatal line, not Xlib's words.
TEST_F(WindowTest, LosingTheDisplayEndsTheRunWithTheFatalLine) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Await("title", checkTitle);
  server_->Kill();
  const std::optional<int> status = game_->WaitForExit(30s);
  ASSERT_TRUE(status.has_value()) << "still running 30 s after the display went";
  EXPECT_EQ(*status, 1);
  EXPECT_TRUE(std::regex_match(game_->ErrorOutput(),
                               fatalLinePattern("Lost the connection to the display")))
      << game_->ErrorOutput();
}

// The sound device failing while the game plays (here its disk full: a cap on the size of
// any file the game writes, which it inherits from the tests, with SIGXFSZ ignored so that
// a write past it fails): the game's own fatal line, not a run that goes on silent.
TEST(SoundDeviceLoss, EndsTheRunWithTheFatalLine) {
  if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
  const XServer server(screenW, screenH);
  SoundOutput sound;
  Environment environment = sound.Environment();
  environment.push_back("DISPLAY=" + server.Name());
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  rlimit cap = saved;
  cap.rlim_cur = std::min<rlim_t>(64 * 1024, saved.rlim_max);
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  setrlimit(RLIMIT_FSIZE, &cap);
  Program game(KOLVEX_EXECUTABLE, environment);
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  const std::optional<int> status = game.WaitForExit(10s);
  ASSERT_TRUE(status.has_value()) << "still running 10 s after the disk filled";
  EXPECT_EQ(*status, 1);
  const std::string errorOutput = withoutDiskDriverNotice(game.ErrorOutput());
  EXPECT_TRUE(std::regex_match(
      errorOutput, fatalLinePattern("Audio device stopped: the output device was lost")))
      << errorOutput;
  EXPECT_GT(sound.Now(), 0) << "it failed before it played";
}

// A start-up that cannot go on ends at once with status 1 and exactly one line on
// standard error: the fatal line (date, time, message), and the message says what failed.
struct StartUpFailure {
  std::string name;
  std::vector<std::string> environment;
  std::string message;  // a regular expression
  bool withDisplay = false;
};

std::ostream& operator<<(std::ostream& out, const StartUpFailure& c) {
  return out << c.name;
}

class StartUpFailureTest : public ::testing::TestWithParam<StartUpFailure> {};

TEST_P(StartUpFailureTest, EndsWithOneFatalLine) {
  const StartUpFailure& c = GetParam();
  std::vector<std::string> environment = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER",
                                          "SDL_AUDIODRIVER=dummy"};
  std::optional<XServer> server;
  if (c.withDisplay) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "Xvfb is not installed";
    server.emplace(screenW, screenH);
    environment.push_back("DISPLAY=" + server->Name());
  }
  environment.insert(environment.end(), c.environment.begin(), c.environment.end());
  const Outcome outcome = runAlone(KOLVEX_EXECUTABLE, environment);
  ASSERT_TRUE(outcome.status.has_value()) << "still running";
  EXPECT_EQ(*outcome.status, 1);
  EXPECT_TRUE(std::regex_match(outcome.errorOutput, fatalLinePattern(c.message)))
      << outcome.errorOutput;
}

INSTANTIATE_TEST_SUITE_P(
    Causes, StartUpFailureTest,
    ::testing::Values(
        // SDL would fall back to drawing nowhere; the game refuses to run unseen.
        StartUpFailure{"NoDisplay", {"XDG_RUNTIME_DIR"}, "No display to open the window on"},
        StartUpFailure{"NoDisplayNoCompositor",
                       {"XDG_RUNTIME_DIR=/tmp", "WAYLAND_DISPLAY=kolvex-test-none"},
                       "No display to open the window on"},
        // A driver asked for that cannot start: SDL's reason, and what failed.
        StartUpFailure{"X11AskedWithoutDisplay",
                       {"SDL_VIDEODRIVER=x11"},
                       "Failed to start the video driver: x11 not available"},
        // libwayland's own complaint of the missing runtime folder is not let through.
        StartUpFailure{"WaylandAskedWithoutRuntimeDir",
                       {"SDL_VIDEODRIVER=wayland", "XDG_RUNTIME_DIR"},
                       "Failed to start the video driver: wayland not available"},
        StartUpFailure{"UnknownVideoDriver",
                       {"SDL_VIDEODRIVER=nonexistent"},
                       "Failed to start the video driver: nonexistent not available"},
        StartUpFailure{"UnknownAudioDriver",
                       {"SDL_AUDIODRIVER=nonexistent"},
                       "Failed to open audio device: .+",
                       true},
        // No sound server and no sound card: nor are libasound's own lines let through.
        StartUpFailure{"NoSoundCard",
                       {"SDL_AUDIODRIVER=alsa", "PULSE_SERVER",
                        "ALSA_CONFIG_PATH=" KOLVEX_NO_SOUND_CARD_CONFIG},
                       "Failed to open audio device: .+",
                       true}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace kolvex::testing
