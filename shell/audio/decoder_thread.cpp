#include "shell/audio/decoder_thread.h"

#include <chrono>

#include "shell/thread_priority.h"

namespace kolvex {
namespace {

// How often an idle decoder thread looks for room ahead. A playing player has about a
// second decoded ahead, and its head lasts about a second, so this only has to be well
// under that; play and rewind wake the thread at once. Each look costs a wake-up, which
// is dear where the system's waits go through a server (Wine), so it looks four times a
// second and then fills all the room there is, rather than a chunk every 50 ms.
constexpr std::chrono::milliseconds lookEvery{250};

}  // namespace

DecoderThread::DecoderThread(std::vector<StreamPlayer*> players) : players_(std::move(players)) {
  for (StreamPlayer* player : players_) player->SetWake([this] { Wake(); });
  thread_ = std::thread([this] { Run(); });
}

DecoderThread::~DecoderThread() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  changed_.notify_one();
  thread_.join();
  for (StreamPlayer* player : players_) player->SetWake({});
}

void DecoderThread::Wake() {
  {
    std::lock_guard lock(mutex_);
    woken_ = true;
  }
  changed_.notify_one();
}

void DecoderThread::Run() {
  // Decoding runs a second or more ahead of need, so it can give way to the game and to
  // the display server, at start-up above all; a few milliseconds a second is all it
  // needs. Nothing waits for it: the device thread takes whatever is decoded and never a
  // lock of its.
  lowerThisThreadsPriority();
  std::unique_lock lock(mutex_);
  while (!stop_) {
    woken_ = false;
    lock.unlock();
    // One chunk per player per round, so a rewound stream never waits behind another.
    bool worked = false;
    for (StreamPlayer* player : players_) worked |= player->Refill();
    lock.lock();
    if (!worked) changed_.wait_for(lock, lookEvery, [this] { return stop_ || woken_; });
  }
}

}  // namespace kolvex
