// Writes the reference images of the three screens for the golden tests:
//   make_goldens tests/core/golden
#include <cstdio>
#include <string>

#include "draw/canvas.h"
#include "image.h"
#include "reference_screens.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_goldens OUTPUT_DIR\n");
    return 2;
  }
  for (const auto& screen : kolvex::testing::referenceScreens()) {
    kolvex::Canvas canvas;
    screen.game.Draw(canvas);
    const std::string path = std::string(argv[1]) + "/" + screen.name + ".ppm";
    if (!kolvex::testing::writePpm(path, kolvex::testing::toImage(canvas))) {
      std::fprintf(stderr, "cannot write %s\n", path.c_str());
      return 1;
    }
    std::printf("wrote %s\n", path.c_str());
  }
  return 0;
}
