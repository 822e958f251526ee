#pragma once

namespace kolvex {

// Every sound the game plays, and the device it plays on, runs at this rate.
inline constexpr int sampleRate = 44100;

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

// A player that never makes a sound, for headless runs.
class SilentPlayer final : public Player {
 public:
  bool IsPlaying() const override { return false; }
  void Rewind() override {}
  void Play() override {}
  void Pause() override {}
};

}  // namespace kolvex
