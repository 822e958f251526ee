#pragma once

namespace kolvex {

// One sound the game can start and stop. The shell backs it with the audio device;
// tests back it with a recorder. Calls come from the game thread only.
class Player {
 public:
  virtual ~Player() = default;
  virtual bool IsPlaying() const = 0;
  // Back to the start; a playing player restarts at once, a stopped one only moves.
  virtual void Rewind() = 0;
  // Continues from the current position.
  virtual void Play() = 0;
  // Keeps the position.
  virtual void Pause() = 0;
};

}  // namespace kolvex
