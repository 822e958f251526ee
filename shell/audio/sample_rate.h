#pragma once

namespace kolvex {

// The audio device's rate; every sound is decoded and resampled to it. The game's own
// sounds are made at 48 kHz, so the decoder resamples them (Resampler) as they play.
inline constexpr int sampleRate = 44100;

}  // namespace kolvex
