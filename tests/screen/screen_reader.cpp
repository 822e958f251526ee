#include "screen_reader.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <memory>
#include <optional>

#include "cat.h"
#include "draw/canvas.h"
#include "flow/messages.h"
#include "flow/screen_names.h"
#include "reference_screens.h"
#include "rules/piece.h"

namespace kolvex::testing {
namespace {

constexpr int screenArea = screenWidth * screenHeight;
constexpr int cellSize = static_cast<int>(scale);
// Scores of up to ten digits: far more than a game makes, and a line that short stays
// clear of the preview.
constexpr int maxDigits = 10;

// A screen's pixels packed as the canvas keeps them; everything the game shows is opaque.
using Frame = std::vector<std::uint32_t>;

std::uint32_t pack(Rgb p) {
  return Canvas::Pack({p.r, p.g, p.b, 255});
}

std::string describe(std::uint32_t pixel) {
  const Color c = Canvas::Unpack(pixel);
  return cat("(", int{c.r}, ",", int{c.g}, ",", int{c.b}, ")");
}

// Pixels x0..x1, y0..y1, ends included; empty while x1 < x0.
struct Box {
  int x0 = screenWidth, y0 = screenHeight, x1 = -1, y1 = -1;
  bool Empty() const { return x1 < x0; }
  void Add(int x, int y) {
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  void Add(const Box& b) {
    if (!b.Empty()) Add(b.x0, b.y0), Add(b.x1, b.y1);
  }
  bool Contains(int x, int y) const { return x >= x0 && x <= x1 && y >= y0 && y <= y1; }
  bool Contains(const Box& b) const {
    return b.Empty() || (Contains(b.x0, b.y0) && Contains(b.x1, b.y1));
  }
};

struct Difference {
  int count = 0;
  int first = -1;  // index of the first differing pixel
  Box box;
};

Difference compare(const std::uint32_t* drawn, const Frame& screen,
                   const Box& within = {0, 0, screenWidth - 1, screenHeight - 1}) {
  Difference d;
  for (int y = within.y0; y <= within.y1; ++y) {
    for (int x = within.x0; x <= within.x1; ++x) {
      const int i = y * screenWidth + x;
      if (drawn[i] == screen[static_cast<std::size_t>(i)]) continue;
      if (d.count++ == 0) d.first = i;
      d.box.Add(x, y);
    }
  }
  return d;
}

// Draws records on one canvas; each Draw paints every pixel of it.
class Painter {
 public:
  const std::uint32_t* Draw(const Game& record) {
    record.Draw(*canvas_);
    return canvas_->Pixels();
  }

 private:
  std::unique_ptr<Canvas> canvas_ = std::make_unique<Canvas>();
};

Game titleRecord() {
  Game g;
  g.state = StateStart;
  return g;
}

Game playingRecord() {
  Game g;
  g.state = StatePlaying;
  return g;
}

// message: an index into the game's messages, or -1 for none yet.
Game gameOverRecord(int message) {
  Game g;
  g.state = StateGameOver;
  if (message >= 0) {
    g.RestartCredits(1);  // any instant: the screen shows no time
    g.currentMessageIndex = message;
  }
  return g;
}

std::int64_t tenTo(int n) {
  std::int64_t v = 1;
  while (n-- > 0) v *= 10;
  return v;
}

// Where the record's drawing changes with its score: the score line.
Box scoreLine(Game record) {
  Painter painter;
  record.score = 0;
  const std::uint32_t* zero = painter.Draw(record);
  const Frame atZero(zero, zero + screenArea);
  Box line;
  for (int n = 1; n <= maxDigits; ++n) {
    for (std::int64_t digit = 1; digit <= 9; ++digit) {
      record.score = digit * (tenTo(n) - 1) / 9;  // n times the digit
      line.Add(compare(painter.Draw(record), atZero).box);
    }
  }
  return line;
}

// What the reader works out once from the core's drawing: where the score lines lie and
// which pixels each preview covers.
struct Layout {
  Box playingScore;
  Box gameOverScore;
  std::array<std::vector<bool>, pieceCount> preview;
};

const Layout& layout() {
  static const Layout l = [] {
    Layout out;
    out.playingScore = scoreLine(playingRecord());
    out.gameOverScore = scoreLine(gameOverRecord(-1));
    Painter painter;
    const std::uint32_t* drawnBare = painter.Draw(playingRecord());
    const Frame bare(drawnBare, drawnBare + screenArea);
    for (int p = 0; p < pieceCount; ++p) {
      Game g = playingRecord();
      g.nextPiece = makePieces()[static_cast<std::size_t>(p)];
      const std::uint32_t* drawn = painter.Draw(g);
      auto& mask = out.preview[static_cast<std::size_t>(p)];
      mask.resize(screenArea);
      for (int i = 0; i < screenArea; ++i) {
        mask[static_cast<std::size_t>(i)] = drawn[i] != bare[static_cast<std::size_t>(i)];
      }
    }
    return out;
  }();
  return l;
}

// The references the reader goes by: the title's reference image, and the core's drawing
// only while it draws each reference record as its reference image.
struct References {
  Frame title;
  std::string problem;
};

const References& references() {
  static const References r = [] {
    References out;
    Painter painter;
    for (const ReferenceScreen& screen : referenceScreens()) {
      const std::optional<Image> image = referenceImage(screen.name);
      if (!image || image->width != screenWidth || image->height != screenHeight) {
        out.problem = cat("no reference image ", referenceImagePath(screen.name));
        return out;
      }
      Frame expected(screenArea);
      for (int i = 0; i < screenArea; ++i) {
        expected[static_cast<std::size_t>(i)] = pack(image->At(i % screenWidth, i / screenWidth));
      }
      const Difference d = compare(painter.Draw(screen.game), expected);
      if (d.count != 0) {
        out.problem = cat("the core draws the ", screen.name, " reference record differently from ",
                          referenceImagePath(screen.name), " (", d.count, " pixels, the first at (",
                          d.first % screenWidth, ", ", d.first / screenWidth,
                          ")): no screen can be read by that drawing");
        return out;
      }
      if (screen.game.state == StateStart) out.title = expected;
    }
    return out;
  }();
  return r;
}

// The screen's own pixels from a shot at a whole scale (every block one colour) or a
// fitted one (the pixel at the middle of each).
struct Unscaled {
  Frame frame;
  double scale = 0;
  bool crisp = false;
  std::string problem;
};

Unscaled unscale(const Image& shot) {
  Unscaled u;
  const auto w = static_cast<std::int64_t>(shot.width), h = static_cast<std::int64_t>(shot.height);
  if (w * screenHeight != h * screenWidth || w < screenWidth ||
      shot.pixels.size() != static_cast<std::size_t>(w * h * 3)) {
    u.problem = cat("a ", w, " x ", h, " shot is not the ", screenWidth, " x ", screenHeight,
                    " screen at a scale of 1 or more");
    return u;
  }
  u.scale = static_cast<double>(w) / screenWidth;
  u.frame.resize(screenArea);
  if (w % screenWidth == 0) {
    const int k = shot.width / screenWidth;
    for (int y = 0; y < shot.height; ++y) {
      for (int x = 0; x < shot.width; ++x) {
        if (shot.At(x, y) != shot.At(x - x % k, y - y % k)) {
          u.problem =
              cat("pixel (", x, ", ", y, ") of the ", k, " times enlarged shot differs from ",
                  "the rest of its ", k, " x ", k, " block: not a crisp picture");
          return u;
        }
      }
    }
    for (int i = 0; i < screenArea; ++i) {
      u.frame[static_cast<std::size_t>(i)] =
          pack(shot.At(i % screenWidth * k, i / screenWidth * k));
    }
    u.crisp = true;
  } else {
    for (int i = 0; i < screenArea; ++i) {
      const int x = static_cast<int>((i % screenWidth + 0.5) * u.scale);
      const int y = static_cast<int>((i / screenWidth + 0.5) * u.scale);
      u.frame[static_cast<std::size_t>(i)] = pack(shot.At(x, y));
    }
  }
  return u;
}

// The reading that came closest, for the message when none fits.
class Closest {
 public:
  void Offer(Screen screen, const Difference& d, const std::uint32_t* drawn, const Frame& shown) {
    if (d.count == 0 || d.count >= count_) return;
    count_ = d.count;
    const auto i = static_cast<std::size_t>(d.first);
    best_ = cat("closest: the ", screenName(screen), " screen, ", d.count, " pixels differ in (",
                d.box.x0, ", ", d.box.y0, ") to (", d.box.x1, ", ", d.box.y1, "), the first at (",
                d.first % screenWidth, ", ", d.first / screenWidth, "): the shot shows ",
                describe(shown[i]), " where the core draws ", describe(drawn[i]));
  }
  void Note(const std::string& note) { notes_ += "; " + note; }
  std::string Text() const { return (best_.empty() ? "no screen of the game" : best_) + notes_; }

 private:
  int count_ = INT_MAX;
  std::string best_, notes_;
};

// The score whose line makes the record's drawing the shown screen, read digit by digit
// (a digit changes its own glyph's pixels only); nullopt when no score does.
std::optional<std::int64_t> readScore(Game record, const Frame& shown, const Box& line,
                                      Painter& painter) {
  auto differing = [&](std::int64_t score) {
    record.score = score;
    return compare(painter.Draw(record), shown, line).count;
  };
  for (int n = 1; n <= maxDigits; ++n) {
    const std::int64_t top = tenTo(n - 1);
    std::int64_t score = n == 1 ? 0 : top;
    int count = 0;
    for (std::int64_t place = top; place >= 1; place /= 10) {
      const std::int64_t current = score / place % 10;
      std::int64_t bestDigit = current;
      int bestCount = INT_MAX;
      for (std::int64_t digit = place == top && n > 1 ? 1 : 0; digit <= 9; ++digit) {
        const int c = differing(score + (digit - current) * place);
        if (c < bestCount) bestCount = c, bestDigit = digit;
      }
      score += (bestDigit - current) * place;
      count = bestCount;
    }
    if (count == 0) return score;
  }
  return std::nullopt;
}

// The record with the score read from the screen, if everything else already matches.
bool settleScore(Game& record, Difference& d, const Frame& shown, const Box& line,
                 Painter& painter) {
  if (d.count == 0) return true;
  if (!line.Contains(d.box)) return false;
  const std::optional<std::int64_t> score = readScore(record, shown, line, painter);
  if (!score) return false;
  record.score = *score;
  d = {};
  return true;
}

std::vector<Cell> visibleCells(const Piece& piece, std::int64_t atX, std::int64_t atY) {
  std::vector<Cell> cells;
  for (int py = 0; py < pieceSize; ++py) {
    for (int px = 0; px < pieceSize; ++px) {
      const std::int64_t c = atX + px, r = atY + py;
      if (piece[py][px] != 0 && c >= 0 && c < width && r >= 0 && r < height) {
        cells.push_back({static_cast<int>(c), static_cast<int>(r)});
      }
    }
  }
  std::sort(cells.begin(), cells.end());
  return cells;
}

std::string describe(const std::vector<Cell>& cells) {
  std::string text;
  for (const Cell& c : cells) text += cat(text.empty() ? "" : " ", c);
  return text;
}

std::optional<Reading> readTitle(const Frame& shown, Closest& closest) {
  const Frame& title = references().title;
  const Difference d = compare(title.data(), shown);
  if (d.count != 0) {
    closest.Offer(Screen::Title, d, title.data(), shown);
    return std::nullopt;
  }
  Reading reading;
  reading.screen = Screen::Title;
  reading.record = titleRecord();
  return reading;
}

std::optional<Reading> readGameOver(const Frame& shown, Painter& painter, Closest& closest) {
  int message = -1;
  Difference best;
  best.count = INT_MAX;
  for (int m = -1; m < static_cast<int>(gameOverMessages.size()); ++m) {
    const Difference d = compare(painter.Draw(gameOverRecord(m)), shown);
    if (d.count < best.count) best = d, message = m;
  }
  Game record = gameOverRecord(message);
  closest.Offer(Screen::GameOver, best, painter.Draw(record), shown);
  if (!settleScore(record, best, shown, layout().gameOverScore, painter)) return std::nullopt;
  Reading reading;
  reading.screen = Screen::GameOver;
  reading.record = record;
  return reading;
}

// The falling piece as the shot shows it: its index (-1 when none shows), the board cells
// its pixels lie in, as a grid and in order.
struct FallingPiece {
  int piece = -1;
  std::array<std::array<bool, width>, height> covers{};
  std::vector<Cell> cells;
  bool Covers(int column, int row) const {
    return covers[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
  }
};

// The only pixels in a piece's colour, as locked cells and the preview are white.
std::optional<FallingPiece> findFallingPiece(const Frame& shown, Closest& closest) {
  FallingPiece falling;
  for (int i = 0; i < screenArea; ++i) {
    for (int k = 0; k < pieceCount; ++k) {
      if (shown[static_cast<std::size_t>(i)] !=
          Canvas::Pack(pieceColors[static_cast<std::size_t>(k)])) {
        continue;
      }
      if (falling.piece >= 0 && falling.piece != k) {
        closest.Note("two pieces' colours show");
        return std::nullopt;
      }
      falling.piece = k;
      falling.covers[static_cast<std::size_t>(i / screenWidth / cellSize)]
                    [static_cast<std::size_t>(i % screenWidth / cellSize)] = true;
    }
  }
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      if (falling.Covers(c, r)) falling.cells.push_back({c, r});
    }
  }
  std::sort(falling.cells.begin(), falling.cells.end());
  return falling;
}

// The turn and place of the piece whose visible cells are those shown, set on the record;
// false when none is.
bool placePiece(Game& record, const FallingPiece& falling) {
  Piece turned = makePieces()[static_cast<std::size_t>(falling.piece)];
  for (int turn = 0; turn < 4; ++turn, turned = rotated(turned)) {
    for (std::int64_t y = 1 - pieceSize; y < height; ++y) {
      for (std::int64_t x = 1 - pieceSize; x < width; ++x) {
        if (visibleCells(turned, x, y) != falling.cells) continue;
        record.currentPiece = turned;
        record.currentX = x;
        record.currentY = y;
        record.currentPieceColor = pieceColors[static_cast<std::size_t>(falling.piece)];
        return true;
      }
    }
  }
  return false;
}

// preview: an index into makePieces(), or -1 for none.
void setPreview(Game& record, int preview) {
  record.nextPiece.reset();
  if (preview < 0) return;
  record.nextPiece = makePieces()[static_cast<std::size_t>(preview)];
  record.nextPieceColor = pieceColors[static_cast<std::size_t>(preview)];
}

// Each board cell by a pixel of it that neither the preview nor the score line can cover;
// a cell under the falling piece shows nothing of itself.
void readBoard(Game& record, const Frame& shown, const FallingPiece& falling, int preview) {
  const Layout& l = layout();
  const std::uint32_t white = Canvas::Pack(kolvex::white);
  for (int r = 0; r < height; ++r) {
    for (int c = 0; c < width; ++c) {
      std::int64_t& cell = record.board[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)];
      cell = 0;
      if (falling.Covers(c, r)) continue;
      for (int i = 0; i < cellSize * cellSize; ++i) {
        const int x = c * cellSize + i % cellSize, y = r * cellSize + i / cellSize;
        const auto at = static_cast<std::size_t>(y * screenWidth + x);
        if (l.playingScore.Contains(x, y) ||
            (preview >= 0 && l.preview[static_cast<std::size_t>(preview)][at])) {
          continue;
        }
        cell = shown[at] == white ? 1 : 0;
        break;
      }
    }
  }
}

std::optional<Reading> readPlaying(const Frame& shown, Painter& painter, Closest& closest) {
  const std::optional<FallingPiece> falling = findFallingPiece(shown, closest);
  if (!falling) return std::nullopt;
  Game record = playingRecord();
  if (falling->piece >= 0 && !placePiece(record, *falling)) {
    closest.Note(cat("cells ", describe(falling->cells), " in piece ", falling->piece,
                     "'s colour are no place of it"));
    return std::nullopt;
  }

  // Every preview, then none; of the records that draw the screen the one with the
  // fewest locked cells, as a preview can look like locked cells under it.
  std::optional<Reading> found;
  for (int n = 0; n <= pieceCount; ++n) {
    const int preview = n < pieceCount ? n : -1;
    setPreview(record, preview);
    readBoard(record, shown, *falling, preview);
    if (found && lockedCells(record) >= lockedCells(found->record)) continue;
    record.score = 0;
    const std::uint32_t* drawn = painter.Draw(record);
    Difference d = compare(drawn, shown);
    closest.Offer(Screen::Playing, d, drawn, shown);
    if (!settleScore(record, d, shown, layout().playingScore, painter)) continue;
    found = Reading{};
    found->screen = Screen::Playing;
    found->record = record;
    found->piece = falling->piece;
    found->pieceCells = falling->cells;
    found->pieceShape = shapeOf(falling->cells);
    found->preview = preview;
  }
  return found;
}

}  // namespace

std::string_view screenName(Screen screen) {
  switch (screen) {
    case Screen::Title:
      return kolvex::screenName(StateStart);
    case Screen::Playing:
      return kolvex::screenName(StatePlaying);
    case Screen::GameOver:
      return kolvex::screenName(StateGameOver);
    default:
      return "unknown";
  }
}

Reading readScreen(const Image& shot) {
  Reading reading;
  if (!references().problem.empty()) {
    reading.problem = references().problem;
    return reading;
  }
  const Unscaled u = unscale(shot);
  if (!u.problem.empty()) {
    reading.problem = u.problem;
    return reading;
  }
  Painter painter;
  Closest closest;
  std::optional<Reading> found = readTitle(u.frame, closest);
  if (!found) found = readGameOver(u.frame, painter, closest);
  if (!found) found = readPlaying(u.frame, painter, closest);
  if (found) {
    reading = *found;
  } else {
    reading.problem = closest.Text();
  }
  reading.scale = u.scale;
  reading.crisp = u.crisp;
  return reading;
}

std::string screenProblems(const Reading& reading, Screen expected, double scale) {
  if (reading.screen == Screen::Unknown) return reading.problem;
  if (reading.screen != expected) {
    return cat("the ", screenName(reading.screen), " screen, not the ", screenName(expected));
  }
  if (reading.scale != scale) return cat("at scale ", reading.scale, ", not ", scale);
  return "";
}

std::string screenProblems(const Image& shot, Screen expected, double scale) {
  return screenProblems(readScreen(shot), expected, scale);
}

int lockedCells(const Game& record) {
  int n = 0;
  for (const auto& row : record.board) {
    n += static_cast<int>(
        std::count_if(row.begin(), row.end(), [](std::int64_t c) { return c != 0; }));
  }
  return n;
}

std::vector<Cell> shapeOf(std::vector<Cell> cells) {
  if (cells.empty()) return cells;
  Cell corner = cells.front();
  for (const Cell& c : cells) {
    corner = {std::min(corner.column, c.column), std::min(corner.row, c.row)};
  }
  for (Cell& c : cells) c = {c.column - corner.column, c.row - corner.row};
  std::sort(cells.begin(), cells.end());
  return cells;
}

bool turnsVisibly(int piece) {
  const Piece p = makePieces()[static_cast<std::size_t>(piece)];
  // Both at the top left of their box, wherever their cells lie in it.
  return shapeOf(visibleCells(rotated(p), 0, 0)) != shapeOf(visibleCells(p, 0, 0));
}

}  // namespace kolvex::testing
