/*
 * Turns key recordings into text and back, gives each replayed tick its time, and reduces a whole
 * game record to one 64-bit number. Formatting and parsing share one letter table, so what one
 * writes the other reads. The hash feeds the fields in a fixed order into a single running state,
 * so changing that order changes the result.
 */
#include "replay.h"

#include <sstream>

#include "seams/clock.h"

namespace kolvex::testing {

namespace {

// A key without a row here would be dropped when formatting and refused when parsing. Row order
// sets letter order: Enter with Left is written "EL".
constexpr struct {
  char letter;
  bool Keys::* key;
} keyLetters[] = {{'E', &Keys::enter}, {'S', &Keys::space}, {'L', &Keys::left},
                  {'R', &Keys::right}, {'D', &Keys::down},  {'X', &Keys::r}};

std::string letters(const Keys& k) {
  std::string s;
  for (const auto& [letter, key] : keyLetters) {
    if (k.*key) s += letter;
  }
  // The parser needs a second field on the line, so a tick without keys cannot be written as
  // nothing.
  return s.empty() ? "-" : s;
}

class Fnv {
 public:
  void Bytes(const void* p, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (std::size_t i = 0; i < n; ++i) hash_ = (hash_ ^ b[i]) * 0x100000001b3ULL;
  }
  void Int(std::int64_t v) {
    for (int i = 0; i < 8; ++i) {
      // Takes the low byte first on every machine, so the hash does not depend on byte order: 258
      // goes in as 2, 1 and six zeros.
      const auto byte = static_cast<unsigned char>(static_cast<std::uint64_t>(v) >> (8 * i));
      Bytes(&byte, 1);
    }
  }
  void Piece(const std::optional<kolvex::Piece>& p) {
    // The presence flag keeps a missing piece distinct from a matrix of zeros.
    Int(p.has_value());
    if (p) {
      for (const auto& row : *p) {
        for (const auto cell : row) Int(cell);
      }
    }
  }
  void Colour(Color c) { Int(Packed(c)); }
  std::uint64_t Value() const { return hash_; }

 private:
  static std::int64_t Packed(Color c) { return c.r << 24 | c.g << 16 | c.b << 8 | c.a; }
  std::uint64_t hash_ = 0xcbf29ce484222325ULL;
};

}  // namespace

std::string formatRecording(const Recording& recording) {
  std::ostringstream out;
  out << "# Kolvex key recording: seed, then COUNT KEYS per run of equal ticks\n";
  out << "seed " << recording.seed << "\n";
  std::size_t i = 0;
  while (i < recording.ticks.size()) {
    std::size_t j = i;
    while (j < recording.ticks.size() && recording.ticks[j] == recording.ticks[i]) ++j;
    out << (j - i) << ' ' << letters(recording.ticks[i]) << "\n";
    i = j;
  }
  return out.str();
}

// On false, out may hold the seed and the runs read so far, so the caller must not use it.
// Comments and blank lines may come anywhere, but the seed must precede the first run.
bool parseRecording(const std::string& text, Recording& out) {
  std::istringstream in(text);
  std::string line;
  bool seeded = false;
  out = {};
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    if (!seeded) {
      std::string word;
      if (!(fields >> word >> out.seed) || word != "seed") return false;
      seeded = true;
      continue;
    }
    long count = 0;
    std::string letters;
    if (!(fields >> count >> letters) || count <= 0) return false;
    Keys keys;
    if (letters != "-") {
      for (const char c : letters) {
        bool known = false;
        for (const auto& [letter, key] : keyLetters) {
          if (c == letter) keys.*key = known = true;
        }
        if (!known) return false;
      }
    }
    out.ticks.insert(out.ticks.end(), static_cast<std::size_t>(count), keys);
  }
  return seeded;
}

std::int64_t replayInstant(std::int64_t tick) {
  // Multiplying before dividing keeps rounding from adding up: tick 1 is 16,666,666 ns after the
  // start, tick 60 exactly one second.
  return 5 * nanosecondsPerSecond + tick * nanosecondsPerSecond / 60;
}

std::uint64_t hashRecord(const Game& g) {
  // Every field by name: a field added to the record stops this from compiling until it is
  // hashed too.
  const auto& [board, currentX, currentY, currentPiece, moveDownTimer, score, spacePressed,
               leftPressed, rightPressed, state, nextPiece, currentPieceColor, nextPieceColor,
               messageChangeTimer, currentMessageIndex, messages, gameOverTime] = g;
  Fnv h;
  for (const auto& row : board) {
    for (const auto cell : row) h.Int(cell);
  }
  h.Int(currentX);
  h.Int(currentY);
  h.Piece(currentPiece);
  h.Int(moveDownTimer);
  h.Int(score);
  h.Int(spacePressed);
  h.Int(leftPressed);
  h.Int(rightPressed);
  h.Int(state);
  h.Piece(nextPiece);
  h.Colour(currentPieceColor);
  h.Colour(nextPieceColor);
  h.Int(messageChangeTimer);
  h.Int(currentMessageIndex);
  h.Int(static_cast<std::int64_t>(messages.size()));
  for (const auto& m : messages) h.Bytes(m.data(), m.size());
  h.Int(gameOverTime);
  return h.Value();
}

}  // namespace kolvex::testing
