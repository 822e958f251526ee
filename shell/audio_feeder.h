#pragma once

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "shell/player_stream.h"

namespace kolvex {

// The decoder thread: keeps every player's frames decoded ahead of its play position, so
// neither the game thread nor the audio thread ever decodes.
class Feeder {
 public:
  Feeder();
  ~Feeder();
  Feeder(const Feeder&) = delete;
  Feeder& operator=(const Feeder&) = delete;

  void Add(StreamPlayer& player);
  // Asks for a round of decoding now rather than at the next regular look.
  void Wake();

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable changed_;
  bool stop_ = false;
  bool woken_ = false;
  std::vector<StreamPlayer*> players_;
  std::thread thread_;
};

}  // namespace kolvex
