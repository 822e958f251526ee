// Counts the frames a window shows, for the shell tests (the Windows build under Wine):
//   frame_pace WINDOW_ID SECONDS     on the X server named by DISPLAY
// Prints one line of key=value words (frames, seconds, fps, short_gaps, gaps, ...).
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "frame_pace.h"

int main(int argc, char** argv) {
  if (argc != 3 || std::getenv("DISPLAY") == nullptr) {
    std::fprintf(stderr, "usage: DISPLAY=:N frame_pace WINDOW_ID SECONDS\n");
    return 2;
  }
  try {
    const auto window = static_cast<Window>(std::strtoul(argv[1], nullptr, 0));
    const auto span = std::chrono::milliseconds(std::atol(argv[2]) * 1000);
    const auto pace = kolvex::testing::measureFramePace(std::getenv("DISPLAY"), window, span);
    std::printf("%s\n", kolvex::testing::describe(pace).c_str());
  } catch (const std::exception& e) {
    std::fprintf(stderr, "frame_pace: %s\n", e.what());
    return 1;
  }
  return 0;
}
