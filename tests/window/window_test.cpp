// The real game in a real X window (a private Xvfb): its window's properties and what it
// shows on each screen, driven by real key presses and read back from screenshots.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "harness.h"

namespace kolvex::window_testing {
namespace {

constexpr Rgb background{50, 50, 50};
constexpr Rgb white{255, 255, 255};
constexpr int screenW = 1280, screenH = 1024;

bool colored(Rgb p) {
  return p != background && p != white;
}

// Pixels x0..x1, y0..y1, ends included.
struct Box {
  int x0, y0, x1, y1;
  bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
};

// What a line of n characters of the 7 x 13 font at pen x, baseline y can cover.
Box textBox(int n, int x, int y) {
  return {x, y - 11, x + 7 * n - 1, y + 1};
}
Box textBox(std::string_view text, int x, int y) {
  return textBox(static_cast<int>(text.size()), x, y);
}
Box square(int x, int y) {
  return {x, y, x + 9, y + 9};
}

int countIn(const Image& img, const Box& b, bool (*pick)(Rgb)) {
  int n = 0;
  for (int y = std::max(b.y0, 0); y <= std::min(b.y1, img.height - 1); ++y) {
    for (int x = std::max(b.x0, 0); x <= std::min(b.x1, img.width - 1); ++x)
      n += pick(img.At(x, y));
  }
  return n;
}
bool isWhite(Rgb p) {
  return p == white;
}

// Collects the first few problems of a screen check.
class Problems {
 public:
  template <typename... Parts>
  void Add(const Parts&... parts) {
    if (++count_ > 8) return;
    ((text_ << parts), ...);
    text_ << "\n";
  }
  std::string Text() const { return count_ > 8 ? text_.str() + "...\n" : text_.str(); }

 private:
  int count_ = 0;
  std::ostringstream text_;
};

std::string describe(Rgb p) {
  return cat("(", int(p.r), ",", int(p.g), ",", int(p.b), ")");
}

const std::array<Box, 7> titleText = {
    textBox("ZU KOLVEX", 69, 60),
    textBox("Press [Enter] to Start", 24, 100),
    textBox("Move Left:  [<]", 49, 240),
    textBox("Move Right: [>]", 49, 260),
    textBox("Speed: [Down Arrow]", 35, 280),
    textBox("Rotate: [Space Bar]", 35, 300),
    textBox(13, 55, 380),  // the author credit
};
const std::array<Box, 4> titlePicture = {square(95, 20), square(85, 30), square(95, 30),
                                         square(105, 30)};

std::string checkTitle(const Image& img) {
  Problems p;
  if (img.width != 200 || img.height != 400) return "not 200 x 400";
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const Rgb c = img.At(x, y);
      const bool picture = std::any_of(titlePicture.begin(), titlePicture.end(),
                                       [&](const Box& b) { return b.Contains(x, y); });
      const bool text = std::any_of(titleText.begin(), titleText.end(),
                                    [&](const Box& b) { return b.Contains(x, y); });
      if (picture && c != white) p.Add("T picture pixel ", x, ",", y, " is ", describe(c));
      if (!picture && text && c != white && c != background) {
        p.Add("text pixel ", x, ",", y, " is ", describe(c));
      }
      if (!picture && !text && c != background) {
        p.Add("pixel ", x, ",", y, " outside the picture and texts is ", describe(c));
      }
    }
  }
  for (const Box& b : titleText) {
    if (countIn(img, b, isWhite) == 0) p.Add("no text at ", b.x0, ",", b.y1 - 1);
  }
  return p.Text();
}

// Board cells (column, row) mostly covered by a colour other than white and background:
// the falling piece.
using Cells = std::set<std::pair<int, int>>;
Cells fallingCells(const Image& img) {
  Cells cells;
  for (int r = 0; r < 20; ++r) {
    for (int c = 0; c < 10; ++c) {
      if (countIn(img, {20 * c, 20 * r, 20 * c + 19, 20 * r + 19}, colored) >= 300) {
        cells.insert({c, r});
      }
    }
  }
  return cells;
}

// The shape of a set of cells, moved to the top left corner.
Cells shape(const Cells& cells) {
  int minC = 99, minR = 99;
  for (auto [c, r] : cells) minC = std::min(minC, c), minR = std::min(minR, r);
  Cells shape;
  for (auto [c, r] : cells) shape.insert({c - minC, r - minR});
  return shape;
}
int leftColumn(const Cells& cells) {
  int minC = 99;
  for (auto [c, r] : cells) minC = std::min(minC, c);
  return minC;
}
int topRow(const Cells& cells) {
  int minR = -1;
  for (auto [c, r] : cells) minR = minR < 0 ? r : std::min(minR, r);
  return minR;
}
bool isSquarePiece(const Cells& cells) {
  return shape(cells) == Cells{{0, 0}, {1, 0}, {0, 1}, {1, 1}};
}

const Box scoreLine = textBox("Score: 0", 10, 30);
const Box preview{150, 10, 189, 49};

// A playing screen on an empty board: a whole falling piece, the score line, the preview,
// and nothing else.
std::string checkFreshPlay(const Image& img) {
  Problems p;
  if (img.width != 200 || img.height != 400) return "not 200 x 400";
  const Cells cells = fallingCells(img);
  if (cells.size() != 4) p.Add(cells.size(), " cells of the falling piece, not 4");
  if (countIn(img, scoreLine, isWhite) == 0) p.Add("no score line");
  if (countIn(img, preview, isWhite) < 200) p.Add("no preview piece");
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const Rgb c = img.At(x, y);
      if (colored(c) && !cells.contains({x / 20, y / 20})) {
        p.Add("coloured pixel ", x, ",", y, " outside the falling piece");
      }
      if (c == white && !scoreLine.Contains(x, y) && !preview.Contains(x, y)) {
        p.Add("white pixel ", x, ",", y, " on an empty board");
      }
    }
  }
  return p.Text();
}

// The skyline along the bottom of the game-over screen, 10 x 10 blocks.
constexpr std::array<std::string_view, 10> skyline = {
    "...............###..", "................#...", "....................", "....................",
    "...#..........#.....", "...#..........#.....", ".#.##..#.#....#...#.", ".#.###.#.##.#.##.##.",
    "####.###.#.##.######", "####.###############",
};

std::string checkGameOver(const Image& img) {
  Problems p;
  if (img.width != 200 || img.height != 400) return "not 200 x 400";
  const Box gameOver = textBox("Game Over!", 66, 130);
  const Box restart = textBox("Press [R] to Restart", 30, 150);
  const Box score = textBox(13, 60, 30);  // "Score: " and up to six digits, from x 60
  const Box message = textBox(28, 3, 260), address = textBox(17, 41, 275);
  if (countIn(img, gameOver, isWhite) == 0) p.Add("no \"Game Over!\"");
  if (countIn(img, restart, isWhite) == 0) p.Add("no restart prompt");
  if (countIn(img, score, isWhite) == 0) p.Add("no score line");
  for (int y = 0; y < img.height; ++y) {
    for (int x = 0; x < img.width; ++x) {
      const Rgb c = img.At(x, y);
      if (y >= 300) {
        const bool block =
            skyline[static_cast<std::size_t>((y - 300) / 10)][static_cast<std::size_t>(x / 10)] ==
            '#';
        if (c != (block ? white : background)) {
          p.Add("skyline pixel ", x, ",", y, " is ", describe(c));
        }
      } else if (message.Contains(x, y) || address.Contains(x, y)) {
        continue;  // the message line, in its own colour
      } else if (gameOver.Contains(x, y) || restart.Contains(x, y) || score.Contains(x, y)) {
        if (c != white && c != background) p.Add("text pixel ", x, ",", y, " is ", describe(c));
      } else if (c != background) {
        p.Add("pixel ", x, ",", y, " outside the texts is ", describe(c));
      }
    }
  }
  return p.Text();
}

// The title screen at twice the size, every pixel a uniform 2 x 2 block.
std::string checkDoubledTitle(const Image& img) {
  if (img.width != 400 || img.height != 800) return "not 400 x 800";
  Image half{200, 400, {}};
  for (int y = 0; y < img.height; y += 2) {
    for (int x = 0; x < img.width; x += 2) {
      const Rgb c = img.At(x, y);
      if (img.At(x + 1, y) != c || img.At(x, y + 1) != c || img.At(x + 1, y + 1) != c) {
        return cat("block at ", x, ",", y, " is not uniform");
      }
      half.pixels.push_back(c);
    }
  }
  return checkTitle(half);
}

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* tool : {"Xvfb", "xdotool", "xrdb"}) {
      if (!onPath(tool)) GTEST_SKIP() << tool << " is not installed";
    }
  }

  // The game in a fresh X server; with dpi, Xft.dpi is set before it starts.
  void Start(const std::string& dpi = {}, const std::vector<std::string>& environment = {},
             int width = screenW, int height = screenH) {
    server_.emplace(width, height);
    if (!dpi.empty()) {
      ASSERT_EQ(server_->Run({"xrdb", "-nocpp", "-merge"}, cat("Xft.dpi: ", dpi, "\n")), 0);
    }
    game_.emplace(*server_, KOLVEX_EXECUTABLE, environment);
    ASSERT_NE(game_->FindWindow(), 0u) << "no window; standard error: " << game_->ErrorOutput();
  }

  // Waits until the screen passes the check; otherwise fails, keeping the last screenshot.
  Image Await(const std::string& what, std::string (*check)(const Image&), Duration limit = 5s) {
    auto [shot, ok] = game_->WaitFor([&](const Image& img) { return check(img).empty(); }, limit);
    if (!ok) {
      const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
      const std::string path = cat(info->name(), "-", what, ".ppm");
      shot.Save(path);
      ADD_FAILURE() << "no " << what << " screen (last screenshot in " << path << "):\n"
                    << check(shot);
    }
    return shot;
  }

  Image AwaitChange(const Cells& before, Duration limit = 2s) {
    return game_->WaitFor([&](const Image& img) { return fallingCells(img) != before; }, limit)
        .first;
  }

  // Holds Down until a piece other than the square one falls, near the top.
  Cells AwaitTurnablePiece(Cells cells) {
    if (!isSquarePiece(cells)) return cells;
    game_->KeyDown("Down");
    const auto [shot, ok] = game_->WaitFor(
        [](const Image& img) {
          const Cells c = fallingCells(img);
          return c.size() == 4 && !isSquarePiece(c) && topRow(c) <= 2;
        },
        20s);
    game_->KeyUp("Down");
    EXPECT_TRUE(ok) << "only square pieces came";
    return fallingCells(game_->Screenshot());
  }

  Image PlayToGameOver() {
    game_->KeyDown("Down");
    const Image shot = Await("game-over", checkGameOver, 60s);
    game_->KeyUp("Down");
    return shot;
  }

  void CloseAndExpectCleanExit() {
    game_->AskToClose();
    const std::optional<int> status = game_->WaitForExit(5s);
    ASSERT_TRUE(status.has_value()) << "still running 5 s after the close";
    EXPECT_EQ(*status, 0);
    EXPECT_EQ(game_->ErrorOutput(), "");
  }

  std::optional<XServer> server_;
  std::optional<Game> game_;
};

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
  // The loudest sample of each 10 ms stretch from frame `from` on.
  std::vector<int> Peaks(long from) const {
    std::ifstream in(path_, std::ios::binary);
    in.seekg(from * 4);
    std::vector<int> peaks;
    std::int16_t block[441 * 2];
    while (in.read(reinterpret_cast<char*>(block), sizeof block)) {
      int peak = 0;
      for (const std::int16_t v : block) peak = std::max(peak, std::abs(static_cast<int>(v)));
      peaks.push_back(peak);
    }
    return peaks;
  }

 private:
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
  std::this_thread::sleep_for(1500ms);
  const std::vector<int> title = sound.Peaks(titleFrom);
  EXPECT_GE(audibleStretches(title), static_cast<int>(title.size()) * 8 / 10)
      << "the theme should play on the title screen";

  game_->Press("Return");
  Await("playing", checkFreshPlay);
  std::this_thread::sleep_for(200ms);  // what was already mixed when Enter came
  const long playFrom = sound.Now();
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(audibleStretches(sound.Peaks(playFrom)), 0) << "the theme should stop in play";

  // Down brings pieces to the floor; each lock rings the short collision sound.
  game_->KeyDown("Down");
  std::this_thread::sleep_for(2500ms);
  game_->KeyUp("Down");
  const std::vector<int> locks = sound.Peaks(playFrom);
  EXPECT_GT(audibleStretches(locks), 0) << "no collision sound";
  EXPECT_LE(longestSound(locks), 25) << "the collision sound lasts about 0.14 s";

  PlayToGameOver();
  const long overFrom = sound.Now();
  std::this_thread::sleep_for(2000ms);
  const std::vector<int> over = sound.Peaks(overFrom);
  EXPECT_GE(longestSound(over), 100) << "the game-over music should play on";

  game_->AskToClose();
  EXPECT_EQ(game_->WaitForExit(5s), 0);
  // SDL's disk driver announces itself on standard error; nothing else may be there.
  std::istringstream lines(game_->ErrorOutput());
  for (std::string line; std::getline(lines, line);) {
    EXPECT_EQ(line.rfind("CRITICAL:", 0), 0u) << line;
  }
}

// The window at each monitor scale: its title, a fixed size (WM size hints with minimum =
// maximum), its place on the monitor and the title screen in it.
struct Scale {
  std::string name;
  std::string dpi;  // Xft.dpi as the resource holds it, empty for unset
  int width, height;
  std::string (*check)(const Image&);
  int screenWidth = screenW, screenHeight = screenH;
};

std::ostream& operator<<(std::ostream& out, const Scale& s) {
  return out << s.name;
}

// At 1.5 no pixel is copied whole; the middles of the T picture's squares and a spot of
// background are still what they are at scale 1.
std::string checkOneAndAHalfTitle(const Image& img) {
  if (img.width != 300 || img.height != 600) return "not 300 x 600";
  Problems p;
  for (const Box& b : titlePicture) {
    const Rgb c = img.At((b.x0 + 5) * 3 / 2, (b.y0 + 5) * 3 / 2);
    if (c != white) p.Add("T square at ", b.x0, ",", b.y0, " shows ", describe(c));
  }
  if (img.At(150, 250) != background) p.Add("no background at 150,250");
  return p.Text();
}

class WindowScaleTest : public WindowTest, public ::testing::WithParamInterface<Scale> {};

TEST_P(WindowScaleTest, OpensAFixedSizeWindowTitledKolvex) {
  const Scale& s = GetParam();
  ASSERT_NO_FATAL_FAILURE(Start(s.dpi, {}, s.screenWidth, s.screenHeight));
  const WindowFacts f = game_->Facts();
  EXPECT_EQ(f.title, "Kolvex");
  EXPECT_EQ(std::make_pair(f.width, f.height), std::make_pair(s.width, s.height));
  EXPECT_TRUE(f.hasMinSize && f.hasMaxSize) << "no size limits: resizable";
  EXPECT_EQ(std::make_pair(f.minWidth, f.minHeight), std::make_pair(s.width, s.height));
  EXPECT_EQ(std::make_pair(f.maxWidth, f.maxHeight), std::make_pair(s.width, s.height));
  // Centred across the one monitor, a third of the height left over above it.
  EXPECT_EQ(f.x, (s.screenWidth - s.width) / 2);
  EXPECT_EQ(f.y, (s.screenHeight - s.height) / 3);
  Await("title", s.check);
  CloseAndExpectCleanExit();
}

INSTANTIATE_TEST_SUITE_P(
    XftDpi, WindowScaleTest,
    ::testing::Values(Scale{"Unset", "", 200, 400, checkTitle},
                      // Each logical pixel a uniform 2 x 2 block: no smoothing.
                      Scale{"Dpi192", "192", 400, 800, checkDoubledTitle},
                      Scale{"Dpi144", "144", 300, 600, checkOneAndAHalfTitle},
                      // Figures no desktop means count as unset.
                      Scale{"DpiInf", "inf", 200, 400, checkTitle},
                      Scale{"DpiTiny", "1e-300", 200, 400, checkTitle},
                      Scale{"Dpi1", "1", 200, 400, checkTitle},
                      Scale{"Dpi3932", "3932", 200, 400, checkTitle},
                      // Twice the size would not fit a 640 x 480 screen: the largest whole
                      // factor that does.
                      Scale{"Dpi192On640x480", "192", 200, 400, checkTitle, 640, 480},
                      // Three times would not fit 1280 x 1024 either; twice does.
                      Scale{"Dpi288", "288", 400, 800, checkDoubledTitle}),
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
  cells = AwaitTurnablePiece(cells);
  ASSERT_EQ(cells.size(), 4u);

  // Gravity may move it down meanwhile; the shape and the column tell the moves apart.
  game_->Press("Left");
  Cells moved = fallingCells(AwaitChange(cells));
  EXPECT_EQ(shape(moved), shape(cells)) << "Left changed the piece's shape";
  EXPECT_EQ(leftColumn(moved), leftColumn(cells) - 1) << "Left did not move one column left";

  cells = moved;
  game_->Press("Right");
  moved = fallingCells(AwaitChange(cells));
  EXPECT_EQ(shape(moved), shape(cells)) << "Right changed the piece's shape";
  EXPECT_EQ(leftColumn(moved), leftColumn(cells) + 1) << "Right did not move one column right";

  cells = moved;
  game_->Press("space");
  const Image turned =
      game_->WaitFor([&](const Image& img) { return shape(fallingCells(img)) != shape(cells); })
          .first;
  moved = fallingCells(turned);
  EXPECT_EQ(moved.size(), 4u);
  EXPECT_NE(shape(moved), shape(cells)) << "Space did not turn the piece";
  CloseAndExpectCleanExit();
}

// Gravity (a row every 33 ticks) goes on with the focus elsewhere and with the window
// unmapped, as when minimised.
TEST_F(WindowTest, KeepsPlayingUnfocusedAndUnmapped) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Await("title", checkTitle);
  game_->Press("Return");
  const int row = topRow(fallingCells(Await("playing", checkFreshPlay)));
  auto topNow = [&] { return topRow(fallingCells(game_->Screenshot())); };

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
  // The score line of the new game reads as the first game's did at its start.
  for (int y = scoreLine.y0; y <= scoreLine.y1; ++y) {
    for (int x = scoreLine.x0; x <= scoreLine.x1; ++x) {
      ASSERT_EQ(again.At(x, y) == white, firstPlay.At(x, y) == white)
          << "score line differs at " << x << "," << y;
    }
  }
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
  const std::optional<int> status = game_->WaitForExit(5s);
  ASSERT_TRUE(status.has_value()) << "still running 5 s after the display went";
  EXPECT_EQ(*status, 1);
  const std::regex oneFatalLine(
      "\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d Lost the connection to the display\\n");
  EXPECT_TRUE(std::regex_match(game_->ErrorOutput(), oneFatalLine)) << game_->ErrorOutput();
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
  const std::regex oneFatalLine(
      cat("\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d ", c.message, "\\n"));
  EXPECT_TRUE(std::regex_match(outcome.errorOutput, oneFatalLine)) << outcome.errorOutput;
}

INSTANTIATE_TEST_SUITE_P(
    Causes, StartUpFailureTest,
    ::testing::Values(
        // SDL would fall back to drawing nowhere; the game refuses to run unseen. Without
        // XDG_RUNTIME_DIR libwayland has its own say unless it is left out.
        StartUpFailure{"NoDisplay", {"XDG_RUNTIME_DIR"}, "No display to open the window on"},
        StartUpFailure{"NoDisplayNoCompositor",
                       {"XDG_RUNTIME_DIR=/tmp", "WAYLAND_DISPLAY=kolvex-test-none"},
                       "No display to open the window on"},
        // A driver asked for that cannot start: SDL's reason, and what failed.
        StartUpFailure{"X11AskedWithoutDisplay",
                       {"SDL_VIDEODRIVER=x11"},
                       "Failed to start the video driver: x11 not available"},
        StartUpFailure{"UnknownVideoDriver",
                       {"SDL_VIDEODRIVER=nonexistent"},
                       "Failed to start the video driver: nonexistent not available"},
        StartUpFailure{"UnknownAudioDriver",
                       {"SDL_AUDIODRIVER=nonexistent"},
                       "Failed to open audio device: .+",
                       true}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace kolvex::window_testing
