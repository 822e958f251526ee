#pragma once

namespace kolvex {

// The audio device's rate; every sound is decoded and resampled to it.
inline constexpr int sampleRate = 44100;

}  // namespace kolvex
