// The screen reader for the harnesses that are not C++ (the Wine and browser tests):
//   read_screen [--expect SCREEN] FILE.ppm|-     reads a captured screen (binary PPM)
//   read_screen --background                     the game's background colour
// prints what it read, a "name value" line each:
//   screen  unknown, title, playing or game_over
//   scale   shot pixels per pixel of the screen; crisp: yes for a whole scale, blocks whole
//   score, locked (cells), message (index, -1 for none), preview (piece index, -1 none)
//   piece   the falling piece's index in the core's pieces, -1 when none shows; cells: its
//           board cells as COLUMN,ROW; shape: the same cells moved to the top left corner,
//           in order; turns: yes when a quarter turn changes its look
//   problem when the screen is unknown: why, and what came closest
// Exit status 0 when it read a screen of the game (the expected one, if given), 1 when
// not, 2 when the input is no binary PPM.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

#include "draw/colors.h"
#include "image.h"
#include "screen_reader.h"

namespace {

using namespace kolvex;
using namespace kolvex::testing;

int usage() {
  std::cerr << "usage: read_screen [--expect title|playing|game_over] FILE.ppm|-\n"
               "       read_screen --background\n";
  return 2;
}

int printBackground() {
  std::cout << "background " << int{background.r} << "," << int{background.g} << ","
            << int{background.b} << "\n";
  return 0;
}

void print(const Reading& r) {
  std::cout << "screen " << screenName(r.screen) << "\n";
  std::cout << "scale " << r.scale << "\ncrisp " << (r.crisp ? "yes" : "no") << "\n";
  if (r.screen == Screen::Unknown) {
    std::cout << "problem " << r.problem << "\n";
    return;
  }
  std::cout << "score " << r.record.score << "\nlocked " << lockedCells(r.record) << "\n";
  std::cout << "message " << (r.record.messages.empty() ? -1 : r.record.currentMessageIndex)
            << "\n";
  std::cout << "preview " << r.preview << "\npiece " << r.piece << "\ncells";
  for (const Cell& c : r.pieceCells) std::cout << " " << c;
  std::cout << "\nshape";
  for (const Cell& c : r.pieceShape) std::cout << " " << c;
  std::cout << "\nturns " << (r.piece >= 0 && turnsVisibly(r.piece) ? "yes" : "no") << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> expected, file;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--background" && argc == 2) return printBackground();
    if (arg == "--expect" && i + 1 < argc) {
      expected = argv[++i];
    } else if (!file) {
      file = arg;
    } else {
      return usage();
    }
  }
  if (!file) return usage();
  std::optional<Image> shot;
  if (*file == "-") {
    shot = readPpm(std::cin);
  } else {
    std::ifstream in(*file, std::ios::binary);
    shot = readPpm(in);
  }
  if (!shot) {
    std::cerr << "read_screen: " << *file << " is no binary PPM\n";
    return 2;
  }
  const Reading reading = readScreen(*shot);
  print(reading);
  if (reading.screen == Screen::Unknown) return 1;
  return expected && *expected != screenName(reading.screen) ? 1 : 0;
}
