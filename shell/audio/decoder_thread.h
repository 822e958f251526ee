#pragma once

// Threads: this is the decoder thread. The game thread only wakes it (Wake takes the
// mutex for a moment; the decoder never holds it while decoding); the device thread never
// touches it.

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/audio/stream_player.h"

namespace kolvex {

// Keeps every player's frames decoded ahead of its play position, so neither the game
// thread nor the device thread ever decodes. Its players are fixed when it starts.
class DecoderThread {
 public:
  explicit DecoderThread(std::vector<StreamPlayer*> players);
  ~DecoderThread();
  DecoderThread(const DecoderThread&) = delete;
  DecoderThread& operator=(const DecoderThread&) = delete;

  // Asks for a round of decoding now rather than at the next regular look.
  void Wake();

 private:
  void Run();

  const std::vector<StreamPlayer*> players_;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;   // under mutex_
  bool woken_ = false;  // under mutex_
  std::thread thread_;  // last: started once everything above is made
};

}  // namespace kolvex
