#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "rules/color.h"
#include "rules/dimensions.h"
#include "rules/piece.h"

namespace kolvex {

class Player;
class Random;
class Canvas;
struct Keys;
struct Services;

inline constexpr std::int64_t StateStart = 3;
inline constexpr std::int64_t StatePlaying = 4;
inline constexpr std::int64_t StateGameOver = 5;

using Board = std::array<std::array<std::int64_t, width>, height>;

// The whole state of the one running game. The rule methods live in rules/, Update and
// Layout in flow/, Draw in draw/.
struct Game {
  Board board{};
  std::int64_t currentX = 0;
  std::int64_t currentY = 0;
  std::optional<Piece> currentPiece;
  std::int64_t moveDownTimer = 0;
  std::int64_t score = 0;
  bool spacePressed = false;  // shared by Enter on the title screen and Space in play
  bool leftPressed = false;
  bool rightPressed = false;
  std::int64_t state = 0;
  std::optional<Piece> nextPiece;
  Color currentPieceColor{};
  Color nextPieceColor{};
  std::int64_t messageChangeTimer = 0;  // nanoseconds after gameOverTime
  std::int64_t currentMessageIndex = 0;
  std::vector<std::string> messages;
  std::int64_t gameOverTime = 0;  // monotonic instant; 0 while the cycle has not begun

  // rules/
  void ResetGame();
  void SpawnPiece(Random& random);
  bool CanMove(std::int64_t x, std::int64_t y) const;
  void RotatePiece();
  bool CanRotate() const;
  void PlacePiece(Player& placeSound);
  void ClearFullLines();

  // flow/
  void Update(const Keys& keys, Services& services);
  // The credits back to their first line: none while start is zeroInstant (the game has
  // just ended), every one from the instant start on.
  void RestartCredits(std::int64_t start);
  std::pair<int, int> Layout(int outsideWidth, int outsideHeight) const;

  // draw/
  void Draw(Canvas& screen) const;
};

}  // namespace kolvex
