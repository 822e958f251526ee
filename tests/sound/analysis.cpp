/*
 * Drains a source into samples, generates reference signals, and measures how far a signal strays
 * in time or in spectrum. Both spectral measurements go through windowed and then fft, and add up
 * bin powers around a tone instead of relying on one bin. Results in dB are power ratios, with
 * tiny floors that keep a zero out of the logarithm or the divisor.
 */
#include "analysis.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

namespace kolvex::testing {
namespace {

// Transforms in place by radix-2 butterflies, so the size must be a power of two.
void fft(std::vector<std::complex<double>>& a) {
  const size_t n = a.size();
  // Here j is i with its bits reversed: for n = 8 it runs 4, 2, 6, 1, 5, 3, 7. Swapping only when
  // i < j keeps a pair from being swapped back.
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(a[i], a[j]);
  }
  // Each pass joins neighbouring transforms of len / 2 into one of len, reusing the slots it
  // reads.
  for (size_t len = 2; len <= n; len <<= 1) {
    const std::complex<double> step = std::polar(1.0, -2 * std::numbers::pi / double(len));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w = 1;
      for (size_t k = 0; k < len / 2; ++k, w *= step) {
        const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
        a[i + k] = u + v;
        a[i + k + len / 2] = u - v;
      }
    }
  }
}

// The first power of two of `signal`'s samples through a Blackman-Harris window, and
// the window's power gain.
std::vector<std::complex<double>> windowed(const std::vector<double>& signal, double& gain) {
  // 1500 samples give n = 1024; the rest are ignored.
  size_t n = 1;
  while (n * 2 <= signal.size()) n *= 2;
  std::vector<std::complex<double>> bins(n);
  gain = 0;
  for (size_t i = 0; i < n; ++i) {
    const double x = 2 * std::numbers::pi * i / (n - 1);
    const double window =
        0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2 * x) - 0.01168 * std::cos(3 * x);
    bins[i] = signal[i] * window;
    gain += window * window;
  }
  fft(bins);
  return bins;
}

}  // namespace

std::vector<int16_t> readAll(SampleSource& source, size_t block) {
  std::vector<int16_t> all;
  std::vector<int16_t> buffer(block * 2);
  for (;;) {
    const size_t got = source.Read(buffer);
    all.insert(all.end(), buffer.begin(), buffer.begin() + got * 2);
    // A short read means the end or a failure, so a caller that cares must ask the source for its
    // error. A length that is an exact multiple of block costs one more read, of 0 frames.
    if (got < block) return all;
  }
}

std::vector<double> channelOf(const std::vector<int16_t>& stereo, int channel) {
  std::vector<double> out;
  for (size_t i = channel; i < stereo.size(); i += 2) out.push_back(stereo[i] / 32768.0);
  return out;
}

std::vector<double> chirp(size_t frames, double rate, double f0, double f1, double amplitude) {
  const double duration = frames / rate;
  std::vector<double> out(frames);
  for (size_t i = 0; i < frames; ++i) {
    const double t = i / rate;
    // The phase is the integral of a frequency moving evenly from f0 to f1, hence the halved
    // square term.
    out[i] =
        amplitude * std::sin(2 * std::numbers::pi * (f0 * t + (f1 - f0) * t * t / (2 * duration)));
  }
  return out;
}

std::vector<double> sine(size_t frames, double rate, double hz, double amplitude) {
  std::vector<double> out(frames);
  for (size_t i = 0; i < frames; ++i)
    out[i] = amplitude * std::sin(2 * std::numbers::pi * hz * i / rate);
  return out;
}

double snrDb(const std::vector<double>& expected, const std::vector<double>& actual) {
  double signal = 0, noise = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    // Missing samples count as silence; surplus ones are not compared.
    const double a = i < actual.size() ? actual[i] : 0;
    signal += expected[i] * expected[i];
    noise += (expected[i] - a) * (expected[i] - a);
  }
  return 10 * std::log10(signal / std::max(noise, 1e-30));
}

ToneSpectrum measureTone(const std::vector<double>& signal, double rate, double hz) {
  double gain = 0;
  const std::vector<std::complex<double>> bins = windowed(signal, gain);
  const size_t n = bins.size();
  // The window's main lobe is four bins either side; a little more is the tone's.
  const double binHz = rate / n;
  const long toneBin = std::lround(hz / binHz);
  double tone = 0, rest = 0, spur = 0, peak = 0;
  size_t peakBin = 0;
  // A real signal's upper bins mirror the lower ones, so half the spectrum is enough.
  for (size_t k = 0; k <= n / 2; ++k) {
    const double power = std::norm(bins[k]);
    if (power > peak) peak = power, peakBin = k;
    if (std::labs(long(k) - toneBin) <= 6) {
      tone += power;
    } else {
      rest += power;
      spur = std::max(spur, power);
    }
  }
  return {peakBin * binHz, 10 * std::log10(std::max(rest, 1e-300) / tone),
          10 * std::log10(std::max(spur, 1e-300) / tone)};
}

double strongestDb(const std::vector<double>& signal, double rate, double lowHz, double highHz,
                   double skipHz) {
  double gain = 0;
  const std::vector<std::complex<double>> bins = windowed(signal, gain);
  const size_t n = bins.size();
  // A component's power is its main lobe's, four bins either side, so that it does not
  // depend on where between two bins it falls. A sine of amplitude 1 gives n * gain / 4.
  std::vector<double> sum(n / 2 + 2, 0.0);
  // Running totals: sum[k + 1] holds the power of bins 0 to k, so a lobe costs one subtraction.
  for (size_t k = 0; k <= n / 2; ++k) sum[k + 1] = sum[k] + std::norm(bins[k]);
  const double binHz = rate / n;
  const long last = long(n / 2);
  double strongest = 0;
  for (long k = std::max(0L, std::lround(lowHz / binHz));
       k <= std::min(last, std::lround(highHz / binHz)); ++k) {
    // The skipped tone's lobe reaches four bins past the 100 Hz.
    if (skipHz >= 0 && std::abs(k * binHz - skipHz) < 100 + 8 * binHz) continue;
    const long from = std::max(0L, k - 4), to = std::min(last, k + 4);
    strongest = std::max(strongest, sum[to + 1] - sum[from]);
  }
  // Amplitude 0.5 has a quarter of the power, about -6 dB.
  return 10 * std::log10(std::max(strongest, 1e-300) / (n * gain / 4));
}

}  // namespace kolvex::testing
