#pragma once

namespace kolvex {

// The audio device's rate; every sound is decoded and resampled to it. The game's own
// sounds are at this rate, so they play without resampling, which cost four times the
// decoding itself.
inline constexpr int sampleRate = 44100;

}  // namespace kolvex
