#include "reference_screens.h"

#include "flow/screen_names.h"

namespace kolvex::testing {

std::vector<ReferenceScreen> referenceScreens() {
  Game title;
  title.state = StateStart;

  Game playing;
  playing.state = StatePlaying;
  for (int x = 0; x < width; ++x) playing.board[19][x] = x != 4;
  for (int x = 0; x < 7; ++x) playing.board[18][x] = 1;
  playing.board[17][0] = playing.board[17][1] = playing.board[16][0] = 1;
  // A standing bar poking above the top: only its lower three cells are on the board.
  playing.currentPiece = rotated(makePieces()[1]);
  playing.currentX = 4;
  playing.currentY = -1;
  playing.currentPieceColor = pieceColors[1];
  playing.nextPiece = makePieces()[6];
  playing.nextPieceColor = pieceColors[6];
  playing.score = 1385;

  Game gameOver;
  gameOver.state = StateGameOver;
  gameOver.score = 12345;
  gameOver.RestartCredits(1);  // any instant: the screen shows no time
  gameOver.currentMessageIndex = 7;

  std::vector<ReferenceScreen> screens;
  for (const Game& g : {title, playing, gameOver}) {
    screens.push_back({std::string(screenName(g.state)), g});
  }
  return screens;
}

std::string referenceImagePath(const std::string& name) {
  return std::string(KOLVEX_GOLDEN_DIR) + "/" + name + ".ppm";
}

std::optional<Image> referenceImage(const std::string& name) {
  return readPpm(referenceImagePath(name));
}

}  // namespace kolvex::testing
