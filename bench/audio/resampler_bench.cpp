// The resamplers Debian offers, on the game's one conversion (48 kHz stereo float to
// 44.1 kHz): CPU per second of audio, fed in the decoder's blocks, and how clean the
// result is. A tone at each step of a sweep over the input band (every 250 Hz up to
// 23.75 kHz) goes through each resampler; the counters are, in dB against the tone's
// input level:
//   audible_spur_db  the strongest component below 20 kHz that is not the tone itself,
//                    over all tones (aliases and images that can be heard),
//   stopband_db      the strongest output of a tone above the output's 22.05 kHz
//                    Nyquist frequency (what should be removed),
//   pass_20k_db      the level of a 20 kHz tone (the top of the band kept).
// The time per iteration is one second of audio, so 10 ms is 1 % of a core.
//   resampler_bench [--benchmark_filter=...]
#include <benchmark/benchmark.h>
#include <mpg123.h>
#include <samplerate.h>
#include <speex/speex_resampler.h>
#include <syn123.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "analysis.h"
#include "shell/audio/resampler.h"

namespace {

constexpr int inRate = 48000, outRate = 44100;
constexpr std::size_t blockFrames = 4096;  // as Mp3Source reads the decoder

// One resampler: stereo, interleaved float, any block size in; returns the frames made.
class Converter {
 public:
  virtual ~Converter() = default;
  virtual std::size_t Process(const float* in, std::size_t frames, std::vector<float>& out) = 0;
};

class Syn123 final : public Converter {
 public:
  explicit Syn123(bool dirty) {
    int err = 0;
    handle_ = syn123_new(outRate, 2, MPG123_ENC_FLOAT_32, 0, &err);
    syn123_setup_resample(handle_, inRate, outRate, 2, dirty, 0);
  }
  ~Syn123() override { syn123_del(handle_); }
  std::size_t Process(const float* in, std::size_t frames, std::vector<float>& out) override {
    out.resize(2 * syn123_resample_count(inRate, outRate, frames));
    scratch_.assign(in, in + frames * 2);  // syn123 takes its source as writable
    return syn123_resample(handle_, out.data(), scratch_.data(), frames);
  }

 private:
  syn123_handle* handle_ = nullptr;
  std::vector<float> scratch_;
};

// libsoxr as the game uses it: the game's own Resampler.
class Soxr final : public Converter {
 public:
  explicit Soxr(int) : resampler_(std::move(kolvex::Resampler::Make(inRate, outRate).Value())) {}
  std::size_t Process(const float* in, std::size_t frames, std::vector<float>& out) override {
    const std::span<const float> made = resampler_->Convert({in, frames * 2}, false);
    out.assign(made.begin(), made.end());
    return made.size() / 2;
  }

 private:
  std::unique_ptr<kolvex::Resampler> resampler_;
};

class Speex final : public Converter {
 public:
  explicit Speex(int quality) {
    int err = 0;
    handle_ = speex_resampler_init(2, inRate, outRate, quality, &err);
    speex_resampler_skip_zeros(handle_);
  }
  ~Speex() override { speex_resampler_destroy(handle_); }
  std::size_t Process(const float* in, std::size_t frames, std::vector<float>& out) override {
    out.resize(2 * (frames * outRate / inRate + 64));
    auto inLength = static_cast<spx_uint32_t>(frames);
    auto outLength = static_cast<spx_uint32_t>(out.size() / 2);
    speex_resampler_process_interleaved_float(handle_, in, &inLength, out.data(), &outLength);
    return outLength;
  }

 private:
  SpeexResamplerState* handle_ = nullptr;
};

class SampleRate final : public Converter {
 public:
  explicit SampleRate(int type) {
    int err = 0;
    handle_ = src_new(type, 2, &err);
  }
  ~SampleRate() override { src_delete(handle_); }
  std::size_t Process(const float* in, std::size_t frames, std::vector<float>& out) override {
    out.resize(2 * (frames * outRate / inRate + 64));
    SRC_DATA data{};
    data.data_in = in;
    data.input_frames = static_cast<long>(frames);
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size() / 2);
    data.src_ratio = double{outRate} / inRate;
    src_process(handle_, &data);
    return static_cast<std::size_t>(data.output_frames_gen);
  }

 private:
  SRC_STATE* handle_ = nullptr;
};

// One tone, as both channels, for `frames` input frames.
std::vector<float> tone(double hz, std::size_t frames, double amplitude) {
  std::vector<float> out(frames * 2);
  for (std::size_t i = 0; i < frames; ++i) {
    out[2 * i] = out[2 * i + 1] =
        static_cast<float>(amplitude * std::sin(2 * std::numbers::pi * hz * double(i) / inRate));
  }
  return out;
}

// The left channel of what `convert` makes of `in`, fed in the decoder's blocks.
std::vector<double> convertAll(Converter& convert, const std::vector<float>& in) {
  std::vector<double> left;
  std::vector<float> out;
  for (std::size_t at = 0; at < in.size() / 2; at += blockFrames) {
    const std::size_t n = std::min(blockFrames, in.size() / 2 - at);
    const std::size_t made = convert.Process(in.data() + 2 * at, n, out);
    for (std::size_t i = 0; i < made; ++i) left.push_back(out[2 * i]);
  }
  return left;
}

struct Quality {
  double audibleSpurDb = -300, stopbandDb = -300, pass20kDb = 0;
};

Quality measure(const std::function<std::unique_ptr<Converter>()>& make) {
  constexpr double amplitude = 0.5;
  constexpr std::size_t settle = 8192;  // output frames left out: the filters' start
  Quality q;
  for (double hz = 250; hz < inRate / 2.0; hz += 250) {
    auto convert = make();
    std::vector<double> x = convertAll(*convert, tone(hz, 90000, amplitude));
    x.erase(x.begin(), x.begin() + std::min(settle, x.size()));
    for (double& v : x) v /= amplitude;
    const bool kept = hz < outRate / 2.0;
    q.audibleSpurDb = std::max(q.audibleSpurDb,
                               kolvex::testing::strongestDb(x, outRate, 0, 20000, kept ? hz : -1));
    if (!kept) {
      q.stopbandDb =
          std::max(q.stopbandDb, kolvex::testing::strongestDb(x, outRate, 0, outRate / 2.0, -1));
    }
    if (hz == 20000) q.pass20kDb = kolvex::testing::strongestDb(x, outRate, 19900, 20100, -1);
  }
  return q;
}

// quality: the sweep's figures, measured on the first run only, as the library runs each
// benchmark more than once (to find how many iterations fill its time) and they are the same.
void run(benchmark::State& state, const std::function<std::unique_ptr<Converter>()>& make,
         std::optional<Quality>& quality) {
  const std::vector<float> second = tone(1000.5, inRate, 0.5);
  auto convert = make();
  std::vector<float> out;
  for (auto _ : state) {
    for (std::size_t at = 0; at < std::size_t{inRate}; at += blockFrames) {
      const std::size_t n = std::min(blockFrames, std::size_t{inRate} - at);
      benchmark::DoNotOptimize(convert->Process(second.data() + 2 * at, n, out));
    }
    benchmark::ClobberMemory();
  }
  if (!quality) quality = measure(make);
  const Quality& q = *quality;
  state.counters["audible_spur_db"] = q.audibleSpurDb;
  state.counters["stopband_db"] = q.stopbandDb;
  state.counters["pass_20k_db"] = q.pass20kDb;
}

template <typename T, typename Arg>
void add(const std::string& name, Arg arg) {
  auto quality = std::make_shared<std::optional<Quality>>();
  benchmark::RegisterBenchmark(name.c_str(), [arg, quality](benchmark::State& state) {
    run(state, [arg] { return std::make_unique<T>(arg); }, *quality);
  })->Unit(benchmark::kMillisecond);
}

const bool registered = [] {
  add<Syn123>("syn123", false);
  add<Syn123>("syn123/dirty", true);
  add<Soxr>("soxr/HQ", 0);
  for (int quality : {0, 1, 3, 5, 8, 10})
    add<Speex>("speexdsp/" + std::to_string(quality), quality);
  add<SampleRate>("samplerate/linear", SRC_LINEAR);
  add<SampleRate>("samplerate/sinc_fastest", SRC_SINC_FASTEST);
  add<SampleRate>("samplerate/sinc_medium", SRC_SINC_MEDIUM_QUALITY);
  return true;
}();

}  // namespace
