#pragma once

#include <cstdint>
#include <vector>

#include "shell/audio/sample_source.h"

namespace kolvex::testing {

// Every frame of `source`, interleaved, read in blocks of `block` frames.
std::vector<int16_t> readAll(SampleSource& source, size_t block = 1000);

// One channel of interleaved stereo, scaled to [-1, 1).
std::vector<double> channelOf(const std::vector<int16_t>& stereo, int channel);

// The signals of make_fixtures.py, as they went into the encoder.
std::vector<double> chirp(size_t frames, double rate, double f0, double f1, double amplitude);
std::vector<double> sine(size_t frames, double rate, double hz, double amplitude);

// Power of `expected` over the power of the difference, in dB.
double snrDb(const std::vector<double>& expected, const std::vector<double>& actual);

// The spectrum of a stretch of signal around one tone, through a Blackman-Harris window
// (side lobes below -92 dB).
struct ToneSpectrum {
  double peakHz;       // where the strongest component is
  double restDb;       // all power away from the tone, relative to the tone's
  double worstSpurDb;  // the strongest single component away from the tone, likewise
};
// Uses the first power of two of `signal`'s samples that fits.
ToneSpectrum measureTone(const std::vector<double>& signal, double rate, double hz);

// The strongest component of `signal` between `lowHz` and `highHz`, in dB against a sine
// of amplitude 1, through the same window; a component within 100 Hz of `skipHz` does
// not count (a negative `skipHz` skips nothing).
double strongestDb(const std::vector<double>& signal, double rate, double lowHz, double highHz,
                   double skipHz);

}  // namespace kolvex::testing
