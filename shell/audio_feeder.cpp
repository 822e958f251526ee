#include "shell/audio_feeder.h"

#include <chrono>

#ifdef __linux__
#include <sys/resource.h>
#include <unistd.h>
#endif

namespace kolvex {
namespace {

// How often an idle decoder thread looks for room ahead. A playing player keeps about a
// second decoded ahead, so this only has to be well under that.
constexpr std::chrono::milliseconds lookEvery{50};

}  // namespace

Feeder::Feeder() : thread_([this] { Run(); }) {}

Feeder::~Feeder() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

void Feeder::Add(StreamPlayer& player) {
  player.SetWake([this] { Wake(); });
  {
    std::lock_guard lock(mutex_);
    players_.push_back(&player);
  }
  Wake();
}

void Feeder::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  changed_.notify_one();
}

void Feeder::Run() {
#ifdef __linux__
  // Decoding runs a second or more ahead of need, so it can give way to the game and to
  // the display server, at start-up above all; at nice 10 it still gets a tenth of a
  // core against a busy one, far more than a few milliseconds a second.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 10);
#endif
  std::vector<StreamPlayer*> players;
  std::unique_lock lock(mutex_);
  while (!stop_) {
    players = players_;
    woken_ = false;
    lock.unlock();
    // One chunk per player per round, so a rewound stream never waits behind another.
    bool worked = false;
    for (StreamPlayer* player : players) worked |= player->Refill();
    lock.lock();
    if (!worked) changed_.wait_for(lock, lookEvery, [this] { return stop_ || woken_; });
  }
}

}  // namespace kolvex
