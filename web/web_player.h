#pragma once

#include "seams/player.h"

namespace kolvex {

// One of the page's sounds, played by the browser's audio engine. The page keeps
// the player's state; this only forwards the game's calls to it by number.
class WebPlayer final : public Player {
 public:
  explicit WebPlayer(int id) : id_(id) {}

  bool IsPlaying() const override;
  void Rewind() override;
  void Play() override;
  void Pause() override;

 private:
  int id_;
};

}  // namespace kolvex
