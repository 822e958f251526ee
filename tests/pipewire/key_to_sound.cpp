// How long a key takes to change what is heard: reads a recording of the sink on standard
// input (raw 16-bit stereo, as `parec --raw --latency-msec=5` writes it), and once 2 s of
// sound are in, runs COMMAND (a key press that stops the sound, such as Return on the
// title screen, where it pauses the music) and notes when the first frame of the silence
// that follows arrives:
//
//   key_to_sound RATE COMMAND...
//
// prints "key to silence N ms" (the frame's arrival, less its place in the block that
// brought it, after the command was started; the recorder's own wait adds up to its
// latency). Exits 1 when no silence of 100 ms came within 5 s, 2 when no sound came
// within 30 s, 3 on bad arguments.
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3 || std::atoi(argv[1]) <= 0) {
    std::fprintf(stderr, "usage: %s RATE COMMAND...\n", argv[0]);
    return 3;
  }
  const std::int64_t rate = std::atoi(argv[1]);
  const std::int64_t leadFrames = 2 * rate, quietFrames = rate / 10;
  const std::int64_t soundLimit = 30 * rate, silenceLimit = 5 * rate;

  std::vector<unsigned char> bytes(4096);
  std::size_t carried = 0;  // bytes of a frame split between reads
  std::int64_t frames = 0, heardAt = -1, pressedAt = -1, quietFrom = -1;
  Clock::time_point pressed{};
  pid_t child = -1;
  for (;;) {
    const ssize_t got = read(0, bytes.data() + carried, bytes.size() - carried);
    if (got <= 0) break;
    const Clock::time_point arrived = Clock::now();
    const std::size_t have = carried + static_cast<std::size_t>(got);
    const std::size_t whole = have / 4;
    for (std::size_t i = 0; i < whole; ++i, ++frames) {
      std::int16_t sample[2];
      std::memcpy(sample, bytes.data() + 4 * i, 4);
      const bool silent = sample[0] == 0 && sample[1] == 0;
      if (heardAt < 0) {
        if (!silent) heardAt = frames;
        continue;
      }
      if (pressedAt < 0) continue;
      if (!silent) {
        quietFrom = -1;
      } else if (quietFrom < 0) {
        quietFrom = frames;
      } else if (frames - quietFrom >= quietFrames) {
        // Arrived with the block, the frames after it in the block before it.
        const std::int64_t after = static_cast<std::int64_t>(whole) - 1 -
                                   (static_cast<std::int64_t>(i) - (frames - quietFrom));
        const double ms = msSince(pressed, arrived) -
                          1000.0 * static_cast<double>(after) / static_cast<double>(rate);
        std::printf("key to silence %.0f ms\n", ms);
        if (child > 0) waitpid(child, nullptr, 0);
        return 0;
      }
    }
    carried = have - 4 * whole;
    std::memmove(bytes.data(), bytes.data() + 4 * whole, carried);
    if (heardAt < 0 && frames > soundLimit) break;
    if (heardAt >= 0 && pressedAt < 0 && frames - heardAt >= leadFrames) {
      pressed = Clock::now();
      if (posix_spawnp(&child, argv[2], nullptr, nullptr, argv + 2, environ) != 0) {
        std::perror(argv[2]);
        return 3;
      }
      pressedAt = frames;
    }
    if (pressedAt >= 0 && frames - pressedAt > silenceLimit) break;
  }
  if (child > 0) waitpid(child, nullptr, 0);
  std::fprintf(stderr, "key_to_sound: %s\n", heardAt < 0 ? "no sound came" : "no silence came");
  return heardAt < 0 ? 2 : 1;
}
