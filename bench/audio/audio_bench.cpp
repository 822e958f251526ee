// The mixer callback under the real threads: a "device" thread calls it at the device's
// pace (a buffer of the game's size every 23.2 ms) on the game's embedded sounds, while the
// real decoder thread decodes and the game thread plays, pauses and rewinds at random, once alone
// and once beside two processes that burn a core each. Prints the callback's wall-clock duration:
// p50, p99, p99.9 and max.
//   audio_bench [SECONDS]      (each of the two runs; default 60)
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>
#include <vector>

#include "audio_rig.h"
#include "shell/audio/audio_context.h"

namespace {

using namespace kolvex;

constexpr int blockFrames = AudioContext::bufferFrames;
constexpr std::int64_t blockNanoseconds = std::int64_t{blockFrames} * 1'000'000'000 / 44100;

std::int64_t monotonicNow() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return std::int64_t{t.tv_sec} * 1'000'000'000 + t.tv_nsec;
}

void sleepUntil(std::int64_t at) {
  const timespec t{static_cast<time_t>(at / 1'000'000'000), static_cast<long>(at % 1'000'000'000)};
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &t, nullptr) == EINTR) {
  }
}

struct Figures {
  std::size_t blocks = 0;
  double p50 = 0, p99 = 0, p999 = 0, max = 0;  // microseconds
};

Figures summarise(std::vector<std::int64_t> durations) {
  Figures f;
  f.blocks = durations.size();
  if (durations.empty()) return f;
  std::sort(durations.begin(), durations.end());
  const auto at = [&](double q) {
    const auto i = static_cast<std::size_t>(q * static_cast<double>(durations.size() - 1) + 0.5);
    return static_cast<double>(durations[i]) / 1000;
  };
  f.p50 = at(0.50);
  f.p99 = at(0.99);
  f.p999 = at(0.999);
  f.max = static_cast<double>(durations.back()) / 1000;
  return f;
}

// One run: the device thread and the game thread for `seconds`.
Figures run(AudioRig& rig, int seconds, unsigned seed) {
  std::atomic<bool> stop{false};
  std::vector<std::int64_t> durations;
  durations.reserve(static_cast<std::size_t>(seconds) * 100 + 100);

  std::thread device([&] {
    std::vector<std::int16_t> block(blockFrames * 2);
    std::int64_t next = monotonicNow();
    while (!stop.load(std::memory_order_relaxed)) {
      next += blockNanoseconds;
      sleepUntil(next);
      const std::int64_t start = monotonicNow();
      rig.Mix(block);
      durations.push_back(monotonicNow() - start);
    }
  });

  // The game thread: a tick every 1/60 s, and on some of them a call, as the game makes
  // them (rewind and play, pause, play, is-playing), on a random one of the game's sounds.
  constexpr CallShare shares[] = {{GameCall::rewindAndPlay, 10},
                                  {GameCall::pause, 5},
                                  {GameCall::play, 10},
                                  {GameCall::rewind, 5},
                                  {GameCall::isPlaying, 70}};
  RandomGameCalls game(rig.Sounds(), seed, shares);
  const std::int64_t end = monotonicNow() + std::int64_t{seconds} * 1'000'000'000;
  for (std::int64_t tick = monotonicNow(); tick < end; tick += 1'000'000'000 / 60) {
    sleepUntil(tick);
    game.Next();
  }
  stop = true;
  device.join();
  return summarise(std::move(durations));
}

void print(const char* label, const Figures& f) {
  std::printf("%-28s blocks=%zu p50=%.1fus p99=%.1fus p99.9=%.1fus max=%.1fus\n", label, f.blocks,
              f.p50, f.p99, f.p999, f.max);
}

}  // namespace

int main(int argc, char** argv) {
  const int seconds = argc > 1 ? std::atoi(argv[1]) : 60;
  Result<std::unique_ptr<AudioRig>> opened = AudioRig::Open();
  if (!opened.Ok()) {
    std::fprintf(stderr, "audio_bench: %s\n", opened.Error().c_str());
    return 1;
  }
  AudioRig& rig = *opened.Value();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // the heads decoded
  print("alone", run(rig, seconds, 1));

  std::vector<pid_t> burners;
  for (int i = 0; i < 2; ++i) {
    const pid_t pid = fork();
    if (pid == 0) {
      std::atomic<std::uint64_t> spins{0};
      for (;;) spins.fetch_add(1, std::memory_order_relaxed);
    }
    burners.push_back(pid);
  }
  print("with two CPU-burning processes", run(rig, seconds, 2));
  for (const pid_t pid : burners) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  std::printf("late frames (the decoder behind): %" PRIu64 "\n", rig.LateFrames());
  return 0;
}
