// Synthesises Kolvex's three sounds from code alone (no samples, no recordings) and writes
// them as 48 kHz 16-bit stereo WAV files; make_sounds.sh encodes them to MP3 and tags them.
//
//   make_sounds render collide|theme|gameover OUT.wav [TRIM_DB]
//   make_sounds peak IN.wav                  prints the sample peak in dBFS
//   make_sounds tag IN.mp3 OUT.mp3 TITLE     prepends an ID3v2.4 tag (artist, album "Kolvex")
//
// Every noise source has a fixed seed, so the same build gives byte-identical WAV files.

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Runs three commands from main: render builds one piece in memory, peak scans a WAV and tag puts
// an ID3 header in front of an MP3. For the two songs, text charts and note lines are parsed into
// steps, a Grid turns steps into seconds, and instrument functions return mono buffers that Song
// adds to a Mix. The Mix holds the dry stereo bus and two sends, so echo and then reverb must run
// after the last note is in. The finished channels are levelled, limited and written as 16-bit
// samples. One Rng per song feeds the drums in call order, so moving a drum call changes the noise
// of those after it.
constexpr int kRate = 48000;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Being noreturn, it lets callers such as parseChord and wavPeakDb end on a failed case without a
// value to return. The exit status is 1, while main keeps 2 for wrong usage.
[[noreturn]] void die(const std::string& message) {
  std::cerr << "make_sounds: " << message << "\n";
  std::exit(1);
}

// Accepts fractional notes, which the vibrato in renderChip relies on. Note 69 gives 440 Hz and
// 81, twelve semitones up, gives 880 Hz.
double midiToHz(double midi) {
  return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}
// This is the amplitude scale, 20 dB per factor of ten: -6 dB is about 0.501 and -20 dB is 0.1.
double dbToGain(double db) {
  return std::pow(10.0, db / 20.0);
}
double gainToDb(double gain) {
  // The floor keeps the logarithm finite for silence: a gain of 0 reads as -240 dB instead of
  // minus infinity.
  return 20.0 * std::log10(std::max(gain, 1e-12));
}
size_t toSamples(double seconds) {
  // Negative times become 0 so the cast to an unsigned size cannot wrap. Rounding goes to the
  // nearest sample, so 0.003 s is 144.
  return static_cast<size_t>(std::llround(std::max(0.0, seconds) * kRate));
}

// xorshift32: cheap, and the same seed always gives the same noise.
class Rng {
 public:
  // A zero state would stay zero through all the shifts and give a constant output, so seed 0 is
  // replaced by 1.
  explicit Rng(uint32_t seed) : state_(seed != 0 ? seed : 1) {}
  double White() {  // uniform in [-1, 1)
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The state covers 1 to 2^32 - 1, so dividing by 2^31 gives a value above 0 and below 2, which
    // is then centred on zero.
    return static_cast<double>(state_) / 2147483648.0 - 1.0;
  }
  // Varies a value by a relative amount: Around(0.5, 0.1) lies between 0.45 and 0.55. It uses up
  // one number of the sequence.
  double Around(double value, double spread) { return value * (1.0 + spread * White()); }

 private:
  uint32_t state_;
};

// Trapezoidal state-variable filter: stays stable while its cutoff sweeps every sample.
class Svf {
 public:
  struct Out {
    double lp, bp, hp;
  };
  // Takes one sample and returns the low-pass, band-pass and high-pass outputs of the same step.
  // The two integrator states carry over between calls, so each signal needs its own Svf and must
  // be fed in time order.
  Out Run(double x, double hz, double q = 0.707) {
    // The tangent below grows without bound as hz nears half the sample rate, so the cutoff is
    // held to at most 21600 Hz. The lower limit keeps sweeps away from zero and negative values.
    hz = std::clamp(hz, 10.0, kRate * 0.45);
    const double g = std::tan(kPi * hz / kRate);
    // k is the damping. At the centre frequency the band-pass gain equals q, so a higher q is both
    // narrower and louder there.
    const double k = 1.0 / q;
    const double a1 = 1.0 / (1.0 + g * (g + k));
    const double a2 = g * a1;
    const double a3 = g * a2;
    // v1 and v2 are the band-pass and low-pass values, solved together from the input and both old
    // states, so the feedback loop has no one-sample delay. The states may be updated only after
    // both are known.
    const double v3 = x - ic2_;
    const double v1 = a1 * ic1_ + a2 * v3;
    const double v2 = ic2_ + a2 * ic1_ + a3 * v3;
    ic1_ = 2.0 * v1 - ic1_;
    ic2_ = 2.0 * v2 - ic2_;
    return {v2, v1, x - k * v1 - v2};
  }

 private:
  double ic1_ = 0.0, ic2_ = 0.0;
};

// Smooth 0 -> 1 ramp; used for every attack and fade so that nothing clicks.
double ramp(double x) {
  x = std::clamp(x, 0.0, 1.0);
  return 0.5 - 0.5 * std::cos(kPi * x);
}

// Gain for a sound of `length` seconds: a short rise at the start, a fade to exactly zero
// over the last `fadeOut` seconds.
double edges(double t, double length, double attack, double fadeOut) {
  // The product is 0 at t = 0 and from t = length onwards, because ramp clamps its argument. Both
  // attack and fadeOut must be above zero, since they are divisors.
  return ramp(t / attack) * ramp((length - t) / fadeOut);
}

struct Adsr {
  double attack, decay, sustain, release;  // seconds, seconds, level, seconds
};

// Envelope level at time t for a note held `held` seconds; it reaches zero at held + release.
double adsrLevel(const Adsr& e, double t, double held) {
  // Level while the key is down. The decay is a time constant, not a duration: after `decay`
  // seconds the level still has about 37% of the way to sustain left to fall.
  auto heldLevel = [&](double u) {
    if (u < e.attack) return ramp(u / e.attack);
    return e.sustain + (1.0 - e.sustain) * std::exp(-(u - e.attack) / e.decay);
  };
  if (t < held) return heldLevel(t);
  const double u = t - held;
  if (u >= e.release) return 0.0;
  // The release starts from the level actually reached at `held`, so a note let go during its
  // attack fades from there and does not jump to the sustain level first.
  return heldLevel(held) * (1.0 - ramp(u / e.release));
}

// Band-limited step correction (polyBLEP) for oscillator edges.
double blep(double t, double dt) {
  // First sample period after the edge. The result is -(1 - t)^2, from -1 at the edge to 0 one
  // period later; added to a pulse that has just gone to +1, it starts the step at 0.
  if (t < dt) {
    t /= dt;
    return t + t - t * t - 1.0;
  }
  // Last sample period before the edge. Here the result is (1 + t)^2 with t from -1 to 0, which
  // lifts the old level of -1 towards 0, so both sides meet in the middle of the step.
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return t * t + t + t + 1.0;
  }
  return 0.0;
}

// Pulse wave of the given duty cycle, without DC and without the harsh aliasing of a naive one.
double pulse(double phase, double dt, double duty) {
  // The naive pulse rises at phase 0 and falls at phase = duty. Each edge gets its own correction,
  // added for the rise and subtracted for the fall.
  double v = phase < duty ? 1.0 : -1.0;
  v += blep(phase, dt);
  // Phase measured from the falling edge, wrapped into 0 to 1 because blep expects the distance
  // since the edge in that form.
  double fall = phase - duty;
  if (fall < 0.0) fall += 1.0;
  v -= blep(fall, dt);
  // A naive pulse averages 2 * duty - 1. With duty 0.25 that is -0.5, so removing it gives levels
  // of 1.5 and -0.5, and narrow pulses peak higher than square ones.
  return v - (2.0 * duty - 1.0);
}

// Starts at +1 for phase 0 and reaches -1 at 0.5. It has no steps, so it goes without the edge
// correction that pulse needs.
double triangle(double phase) {
  return 4.0 * std::abs(phase - 0.5) - 1.0;
}

double wrap(double phase) {
  // Floor rather than truncation keeps the result in 0 to 1 for negative phases too: -0.25 becomes
  // 0.75.
  return phase - std::floor(phase);
}

// ---------------------------------------------------------------------------------------------
// Instruments. Each renders one note, mono, envelope included, ending in silence.

// The chip voice: pulse and triangle oscillators through a low-pass with its own envelope.
struct Chip {
  // The amplitudes are relative levels before the filter. An oscillator whose amplitude is 0 is
  // skipped in renderChip, which is how a voice becomes triangle only.
  double pulseAmp = 1.0, duty = 0.5;
  double triAmp = 0.0;
  double detuneCents = 0.0, detuneAmp = 0.0;  // a second pulse, for a slow chorus
  // The cutoff starts at cutoff + cutoffEnv and falls back to cutoff with cutoffDecay as its time
  // constant, so a positive cutoffEnv makes the start of a note brighter.
  double cutoff = 4000.0, cutoffEnv = 0.0, cutoffDecay = 0.1, q = 0.707;
  Adsr env{0.005, 0.1, 0.7, 0.04};
  // The vibrato fades in over 0.3 s once vibDelay has passed, so notes shorter than the delay stay
  // at a steady pitch.
  double vibDepth = 0.0, vibRate = 5.5, vibDelay = 0.2;  // semitones, Hz, seconds
  double blip = 0.0, blipTime = 0.01;                    // semitones above at the start
};

// Builds the note sample by sample: pitch, then oscillators, then filter, then envelope. The
// envelope comes last so that it also silences whatever the filter is still ringing with. vel
// scales loudness and leaves the tone unchanged.
std::vector<float> renderChip(const Chip& c, double midi, double held, double vel) {
  // The length covers the held part and the whole release; the extra sample lets the buffer reach
  // the point where the envelope is zero.
  const size_t n = toSamples(held + c.env.release) + 1;
  std::vector<float> out(n);
  // There are 1200 cents to an octave, so 7 cents is a factor of about 1.00405. Against 440 Hz
  // that makes the second pulse beat about 1.8 times a second.
  const double detune = std::pow(2.0, c.detuneCents / 1200.0);
  // The second pulse starts part way through its cycle, so the two do not begin every note with
  // their edges lined up.
  double phase1 = 0.0, phase2 = 0.37;
  Svf filter;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double m = midi;
    if (c.vibDepth > 0.0) {
      m += c.vibDepth * std::sin(kTwoPi * c.vibRate * t) * ramp((t - c.vibDelay) / 0.3);
    }
    if (c.blip != 0.0) m += c.blip * std::exp(-t / c.blipTime);
    // Recomputed for every sample because vibrato can move the pitch. It is the phase step per
    // sample, and blep also uses it as the width of an edge.
    const double dt = midiToHz(m) / kRate;
    double v = 0.0;
    if (c.pulseAmp != 0.0) v += c.pulseAmp * pulse(phase1, dt, c.duty);
    if (c.triAmp != 0.0) v += c.triAmp * triangle(phase1);
    if (c.detuneAmp != 0.0) {
      v += c.detuneAmp * pulse(phase2, dt * detune, c.duty);
      phase2 = wrap(phase2 + dt * detune);
    }
    // Advanced after both the pulse and the triangle have read it, which keeps those two locked
    // together in phase.
    phase1 = wrap(phase1 + dt);
    v = filter.Run(v, c.cutoff + c.cutoffEnv * std::exp(-t / c.cutoffDecay), c.q).lp;
    out[i] = static_cast<float>(v * vel * adsrLevel(c.env, t, held));
  }
  return out;
}

// Two-operator FM electric piano: a bright strike that mellows, with a faint tine.
std::vector<float> renderPiano(double midi, double held, double vel) {
  // With a sustain of 0 the note dies away even while it is held, and the release only shortens
  // what is left of it.
  const Adsr env{0.004, 1.6, 0.0, 0.14};
  const size_t n = toSamples(held + env.release) + 1;
  std::vector<float> out(n);
  const double hz = midiToHz(midi);
  double carrier = 0.0, modulator = 0.0, tine = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The modulation index sets the brightness and depends on velocity: at 0.8 it starts at 1.92
    // and sinks to 0.2, so harder notes are brighter as well as louder.
    const double index = (0.6 + 1.4 * vel) * std::exp(-t / 0.4) + 0.2;
    double v = std::sin(kTwoPi * carrier + index * std::sin(kTwoPi * modulator));
    // The tine sits at seven times the note's frequency and fades with a 0.03 s time constant, so
    // it colours the strike and is soon gone.
    v += 0.12 * vel * std::exp(-t / 0.03) * std::sin(kTwoPi * tine);
    carrier = wrap(carrier + hz / kRate);
    modulator = wrap(modulator + hz / kRate);
    tine = wrap(tine + 7.0 * hz / kRate);
    out[i] = static_cast<float>(v * vel * adsrLevel(env, t, held));
  }
  return out;
}

// FM bell: a glassy strike with a harmonic 4:1 modulator that fades fast.
std::vector<float> renderBell(double midi, double held, double vel) {
  const Adsr env{0.003, 0.7, 0.0, 0.2};
  const size_t n = toSamples(held + env.release) + 1;
  std::vector<float> out(n);
  const double hz = midiToHz(midi);
  double carrier = 0.0, modulator = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The index drops from 1.95 to about 0.15 with a 0.09 s time constant, leaving a nearly pure
    // sine after the strike.
    const double index = 1.8 * std::exp(-t / 0.09) + 0.15;
    const double v = std::sin(kTwoPi * carrier + index * std::sin(kTwoPi * modulator));
    carrier = wrap(carrier + hz / kRate);
    modulator = wrap(modulator + 4.0 * hz / kRate);
    out[i] = static_cast<float>(v * vel * adsrLevel(env, t, held));
  }
  return out;
}

// Kick: a sine whose pitch falls fast, a little noise for the beater, gentle saturation.
std::vector<float> renderKick(Rng& rng, double vel, double bodyHz, double sweepHz, double decay) {
  // After three time constants the body is down to about 5%, and the fade in edges removes the
  // rest. The cap counts for longer decays: 0.16 would give 0.48 s and is cut to 0.45 s.
  const double length = std::min(0.45, decay * 3.0);
  const size_t n = toSamples(length);
  std::vector<float> out(n);
  double phase = 0.0;
  Svf click;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The frequency is summed into a phase instead of being multiplied by t, so the falling pitch
    // causes no jumps. With 48 and 150 it slides from 198 Hz down towards 48 Hz.
    phase = wrap(phase + (bodyHz + sweepHz * std::exp(-t / 0.03)) / kRate);
    double v = std::sin(kTwoPi * phase) * std::exp(-t / decay);
    // A noise value is drawn for every sample, even after the click has died out, so one kick
    // moves the shared generator on by the full length of its buffer.
    v += 0.25 * click.Run(rng.White(), 2500.0).lp * std::exp(-t / 0.004);
    // Dividing by tanh(1.6) maps an input of 1 back to 1, so the saturation thickens the body
    // without lowering its peak.
    v = std::tanh(1.6 * v) / std::tanh(1.6);
    out[i] = static_cast<float>(v * vel * edges(t, length, 0.0015, 0.04));
  }
  return out;
}

// Snare: two drum-head tones under band-limited noise for the wires.
std::vector<float> renderSnare(Rng& rng, double vel, double decay) {
  // A decay of 0.1 gives 0.35 s and 0.06 gives 0.21 s, so soft roll strokes cost less to render
  // and overlap less.
  const double length = std::min(0.4, decay * 3.5);
  const size_t n = toSamples(length);
  std::vector<float> out(n);
  Svf wires;
  double p1 = 0.0, p2 = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The lower tone starts at 225 Hz and settles at 185 Hz, while the upper one holds its pitch.
    p1 = wrap(p1 + (185.0 + 40.0 * std::exp(-t / 0.01)) / kRate);
    p2 = wrap(p2 + 330.0 / kRate);
    const double tone =
        (0.6 * std::sin(kTwoPi * p1) + 0.3 * std::sin(kTwoPi * p2)) * std::exp(-t / 0.05);
    const double noise = wires.Run(rng.White(), 4500.0, 0.6).bp * 1.6 * std::exp(-t / decay);
    // Saturation rounds off the first spikes of the noise, which would only eat headroom.
    const double v = std::tanh(1.5 * (tone + noise)) / 1.5;
    out[i] = static_cast<float>(v * vel * edges(t, length, 0.001, 0.04));
  }
  return out;
}

// Clap: three quick noise bursts then a short tail, band-passed around 1.3 kHz.
std::vector<float> renderClap(Rng& rng, double vel) {
  const double length = 0.3;
  const size_t n = toSamples(length);
  std::vector<float> out(n);
  Svf band;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The quiet tail runs from the start, and the three bursts at 0, 11 and 22 ms are added on top
    // of it with a far shorter decay.
    double env = std::exp(-t / 0.09) * 0.6;
    for (double burst : {0.0, 0.011, 0.022}) {
      if (t >= burst) env += std::exp(-(t - burst) / 0.006);
    }
    // A narrow band of noise is faint, so it is driven hard and saturated.
    const double v = std::tanh(4.0 * band.Run(rng.White(), 1300.0, 1.2).bp * env);
    out[i] = static_cast<float>(v * vel * edges(t, length, 0.001, 0.05));
  }
  return out;
}

// Cymbals: noise plus a cluster of detuned squares (a metallic ring), high-passed.
std::vector<float> renderMetal(Rng& rng, double vel, double decay, double highpass, double length) {
  // The ratios between these frequencies are not whole numbers, so the squares do not fuse into
  // one note. The factor 2.3 below moves them up to roughly 605 to 1944 Hz.
  static constexpr std::array<double, 6> kPartials{263.0, 400.0, 421.0, 474.0, 587.0, 845.0};
  const size_t n = toSamples(length);
  std::vector<float> out(n);
  std::array<double, 6> phases{};
  Svf hp1, hp2;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    double metal = 0.0;
    for (size_t k = 0; k < kPartials.size(); ++k) {
      const double dt = kPartials[k] * 2.3 / kRate;
      metal += pulse(phases[k], dt, 0.5);
      phases[k] = wrap(phases[k] + dt);
    }
    double v = 0.5 * rng.White() + 0.12 * metal;
    // Two passes in series double the slope to 24 dB per octave. The fundamentals lie below the
    // cutoffs used in the songs, so what remains is mainly upper harmonics and noise.
    v = hp2.Run(hp1.Run(v, highpass).hp, highpass).hp;
    out[i] = static_cast<float>(v * vel * std::exp(-t / decay) * edges(t, length, 0.002, 0.03));
  }
  return out;
}

// Shaker: soft-edged band of high noise; its slower rise is what makes it sound shaken.
std::vector<float> renderShaker(Rng& rng, double vel) {
  const double length = 0.11;
  const size_t n = toSamples(length);
  std::vector<float> out(n);
  Svf band;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double v = 3.0 * band.Run(rng.White(), 7500.0, 0.9).bp;
    // The 8 ms attack overlaps a decay of 30 ms, so the peak arrives after the start and is lower
    // than vel suggests.
    out[i] = static_cast<float>(v * vel * std::exp(-t / 0.03) * edges(t, length, 0.008, 0.03));
  }
  return out;
}

// Tom: a short falling sine, for fills.
std::vector<float> renderTom(double vel, double hz) {
  const double length = 0.35;
  const size_t n = toSamples(length);
  std::vector<float> out(n);
  double phase = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    // The pitch starts at one and a half times hz, so the 196 Hz tom begins at 294 Hz.
    phase = wrap(phase + hz * (1.0 + 0.5 * std::exp(-t / 0.02)) / kRate);
    const double v = std::sin(kTwoPi * phase) * std::exp(-t / 0.12);
    out[i] = static_cast<float>(v * vel * edges(t, length, 0.002, 0.04));
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Mixing: a stereo dry bus plus mono sends into a reverb and a ping-pong echo.

struct Send {
  // pan runs from -1 (left) to 1 (right). reverb and echo are fractions of gain, so turning a
  // voice down lowers its effects too. The songs fill these by position, so the field order
  // matters.
  double gain = 1.0, pan = 0.0, reverb = 0.0, echo = 0.0;
};

class Reverb {  // Schroeder-Moorer: parallel damped combs into series all-passes, per side
 public:
  Reverb(double room, double damp) {
    // Delay lengths in samples at 44.1 kHz; scale converts them, so 1116 becomes 1214 at 48 kHz.
    // The differing lengths keep the echoes of the combs from falling together.
    static constexpr std::array<int, 8> kCombs{1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
    static constexpr std::array<int, 4> kPasses{556, 441, 341, 225};
    const double scale = kRate / 44100.0;
    for (int side = 0; side < 2; ++side) {
      // The right side's delays are longer by 23 before scaling, so the two sides return different
      // echo patterns from the same mono input and the reverb sounds wide.
      const int spread = side * 23;
      for (int len : kCombs) {
        combs_[side].push_back({std::vector<float>(static_cast<size_t>((len + spread) * scale))});
      }
      for (int len : kPasses) {
        passes_[side].push_back({std::vector<float>(static_cast<size_t>((len + spread) * scale))});
      }
    }
    // The loop gain of the combs must stay below 1 or the tail would grow. A room of 0.6 gives
    // 0.868 and a room of 1 gives 0.98.
    feedback_ = room * 0.28 + 0.7;
    damp_ = damp * 0.4;
  }
  // Adds the reverb on top of what l and r already hold. `in` must be at least as long as l, and r
  // must match l.
  void Process(const std::vector<float>& in, std::vector<float>& l, std::vector<float>& r,
               double wet) {
    Svf lowCut;
    const size_t predelay = toSamples(0.02);
    for (size_t i = 0; i < l.size(); ++i) {
      // The input is scaled down strongly because eight resonating combs are summed. The 250 Hz
      // high-pass keeps bass out of the tail, and the 20 ms delay separates the dry sound from its
      // reverb.
      const double x = i >= predelay ? lowCut.Run(in[i - predelay], 250.0).hp * 0.015 : 0.0;
      l[i] += static_cast<float>(wet * Side(0, x));
      r[i] += static_cast<float>(wet * Side(1, x));
    }
  }

 private:
  // A circular delay: pos marks the oldest sample, which is read and then overwritten. store is
  // the memory of the low-pass in a comb's feedback; the all-passes leave it alone.
  struct Line {
    std::vector<float> buf;
    size_t pos = 0;
    double store = 0.0;
  };
  // Moves all delay lines of one side on by one sample, so it has to be called exactly once per
  // side for every output sample.
  double Side(int s, double x) {
    double sum = 0.0;
    for (Line& c : combs_[s]) {
      const double y = c.buf[c.pos];
      // The low-pass sits inside the feedback loop, so high frequencies lose a little more on
      // every trip and the tail gets darker as it decays.
      c.store = y * (1.0 - damp_) + c.store * damp_;
      c.buf[c.pos] = static_cast<float>(x + c.store * feedback_);
      c.pos = (c.pos + 1) % c.buf.size();
      sum += y;
    }
    for (Line& a : passes_[s]) {
      // The old sample must be saved before its slot is overwritten, and sum must be stored before
      // it is replaced, because both lines below need the values from before the step.
      const double b = a.buf[a.pos];
      a.buf[a.pos] = static_cast<float>(sum + b * 0.5);
      a.pos = (a.pos + 1) % a.buf.size();
      sum = b - sum;
    }
    return sum;
  }
  std::array<std::vector<Line>, 2> combs_, passes_;
  double feedback_, damp_;
};

class Mix {
 public:
  // Allocates four buffers of a fixed length, so the song's full duration has to be known before
  // the first note is added.
  explicit Mix(double seconds)
      : n_(toSamples(seconds)), l_(n_), r_(n_), reverbSend_(n_), echoSend_(n_) {}

  size_t Size() const { return n_; }
  std::vector<float>& Left() { return l_; }
  std::vector<float>& Right() { return r_; }

  // Mixes a mono sound into both channels and both sends from `start` seconds on. Sounds may
  // overlap freely, since all writes add.
  void Add(const std::vector<float>& sound, double start, const Send& s) {
    const size_t first = toSamples(start);
    // Constant-power panning: pan 0 gives an angle of 45 degrees and, with the factor of root 2, a
    // gain of 1 on both sides. Hard right gives 0 and about 1.414.
    const double angle = (std::clamp(s.pan, -1.0, 1.0) + 1.0) * kPi / 4.0;
    const float gl = static_cast<float>(s.gain * std::cos(angle) * std::sqrt(2.0));
    const float gr = static_cast<float>(s.gain * std::sin(angle) * std::sqrt(2.0));
    // The sends are mono and ignore the pan, so the effects of a panned voice are not tied to its
    // side.
    const float rev = static_cast<float>(s.gain * s.reverb);
    const float echo = static_cast<float>(s.gain * s.echo);
    // The part of a sound that runs past the end of the mix is dropped, and a sound starting
    // beyond the end adds nothing.
    for (size_t i = 0; i < sound.size() && first + i < n_; ++i) {
      l_[first + i] += sound[i] * gl;
      r_[first + i] += sound[i] * gr;
      reverbSend_[first + i] += sound[i] * rev;
      echoSend_[first + i] += sound[i] * echo;
    }
  }

  // Echo: left first, then right, each repeat darker; its output also feeds the reverb.
  void Echo(double seconds, double feedback, double wet) {
    const size_t d = toSamples(seconds);
    // The delay lines are as long as the song instead of circular, so reading back d samples is
    // plain indexing and the zeros stand for silence.
    std::vector<float> dl(n_), dr(n_);
    Svf toneL, toneR;
    for (size_t i = 0; i < n_; ++i) {
      const double outL = i >= d ? dl[i - d] : 0.0;
      const double outR = i >= d ? dr[i - d] : 0.0;
      // Only the left line takes new input, and each line is fed by the other's output. With wet
      // 0.5 and feedback 0.38, a note repeats at about 0.5 on the left, 0.19 on the right, then
      // 0.07 on the left, before the filters take their share.
      dl[i] = static_cast<float>(echoSend_[i] + feedback * toneL.Run(outR, 3500.0).lp);
      dr[i] = static_cast<float>(feedback * toneR.Run(outL, 3500.0).lp);
      l_[i] += static_cast<float>(wet * outL);
      r_[i] += static_cast<float>(wet * outR);
      // This writes to the reverb's input, so Echo has to run before AddReverb or the repeats
      // would stay dry.
      reverbSend_[i] += static_cast<float>(0.3 * wet * (outL + outR));
    }
  }

  void AddReverb(double room, double damp, double wet) {
    // The Reverb is a temporary with empty delay lines, so this should be a single pass over the
    // finished send buffer.
    Reverb(room, damp).Process(reverbSend_, l_, r_, wet);
  }

 private:
  // Must stay declared before the vectors: members are initialised in declaration order, and the
  // constructor sizes the vectors from it.
  size_t n_;
  std::vector<float> l_, r_, reverbSend_, echoSend_;
};

// ---------------------------------------------------------------------------------------------
// Scores: note lines and chord charts written as text, 16 steps (16th notes) to a bar.

struct Event {
  // step counts 16ths from the start of the section, not of the song; the callers add their own
  // base.
  int step, len, midi;  // midi < 0: a rest
};

int parsePitch(const std::string& name) {
  static constexpr std::array<int, 7> kLetters{9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
  if (name.empty() || name[0] < 'a' || name[0] > 'g') die("bad note name: " + name);
  int pc = kLetters[static_cast<size_t>(name[0] - 'a')];
  size_t i = 1;
  // The accidental is looked at only after the first letter, so in "bb4" the first b is the note
  // and the second the flat, giving pitch class 10.
  if (i < name.size() && name[i] == '#') pc += 1, ++i;
  if (i < name.size() && name[i] == 'b') pc -= 1, ++i;
  if (i >= name.size()) die("note without octave: " + name);
  // Octave numbers follow the convention in which c4 is 60: a4 becomes 12 * 5 + 9 = 69, and g#5
  // becomes 12 * 6 + 8 = 80.
  return 12 * (std::stoi(name.substr(i)) + 1) + pc;
}

// "e5:4 a5:2 .:2 | ..." -> events; '.' is a rest, ':N' a length in steps (default: the last
// one), '|' a bar line, checked so that a miscounted bar stops the build.
std::vector<Event> parseLine(const std::string& text, int bars) {
  std::vector<Event> events;
  std::istringstream in(text);
  std::string token;
  int step = 0, len = 4, bar = 0;
  while (in >> token) {
    if (token == "|") {
      // Bar n must end exactly on step n * 16, so a note cannot be written across a bar line; it
      // has to be split.
      if (step != (bar + 1) * 16) die("bar " + std::to_string(bar + 1) + " miscounted: " + text);
      ++bar;
      continue;
    }
    const size_t colon = token.find(':');
    // len keeps its value for later tokens, across bar lines too, so changing one length also
    // changes the notes after it that have none.
    if (colon != std::string::npos) len = std::stoi(token.substr(colon + 1));
    const std::string name = token.substr(0, colon);
    // Rests are stored as events with midi -1, and the loops that play the line skip them.
    events.push_back({step, len, name == "." ? -1 : parsePitch(name)});
    step += len;
  }
  // The last bar has no closing '|', so its length and the number of bars are checked here against
  // the count the caller took from the chart.
  if (step != bars * 16)
    die("line is " + std::to_string(step) + " steps, wants " + std::to_string(bars * 16) + ": " +
        text);
  return events;
}

struct Chord {
  int root;                    // pitch class
  std::vector<int> intervals;  // semitones above the root, root included
};

Chord parseChord(const std::string& name) {
  if (name.empty()) die("empty chord name");
  const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
  // parsePitch insists on an octave, so a 0 is added and the remainder by 12 removes it again:
  // "a0" is 21, which leaves 9.
  Chord c{parsePitch(std::string(1, letter) + "0") % 12, {}};
  size_t i = 1;
  // A flat adds 11 instead of subtracting 1, which keeps the root from going negative: Bb is 11 +
  // 11 = 22, reduced to 10 below.
  if (i < name.size() && (name[i] == '#' || name[i] == 'b')) c.root += name[i++] == '#' ? 1 : 11;
  c.root %= 12;
  const std::string q = name.substr(i);
  // The rest of the name is compared as a whole, so "m7" and "maj7" cannot be confused. An
  // unlisted suffix stops the run.
  if (q.empty())
    c.intervals = {0, 4, 7};
  else if (q == "m")
    c.intervals = {0, 3, 7};
  else if (q == "7")
    c.intervals = {0, 4, 7, 10};
  else if (q == "m7")
    c.intervals = {0, 3, 7, 10};
  else if (q == "maj7")
    c.intervals = {0, 4, 7, 11};
  else
    die("unknown chord: " + name);
  return c;
}

struct ChordSpan {
  int step, len;
  Chord chord;
};

// "Am | F G | ..." -> one chord per bar, or two sharing a bar equally.
std::vector<ChordSpan> parseChart(const std::string& text) {
  std::vector<ChordSpan> spans;
  std::istringstream bars(text);
  std::string bar;
  int step = 0;
  while (std::getline(bars, bar, '|')) {
    std::istringstream names(bar);
    const std::vector<std::string> chords{std::istream_iterator<std::string>(names), {}};
    // A bar needs a chord count that divides 16, so that the spans are whole steps and fill the
    // bar. An empty bar or three chords end the run.
    if (chords.empty() || 16 % chords.size() != 0) die("bad bar in chart: " + text);
    // "Gm7 C7" gives two spans of 8 steps, and a single chord gets all 16.
    const int len = 16 / static_cast<int>(chords.size());
    for (const std::string& name : chords) {
      spans.push_back({step, len, parseChord(name)});
      step += len;
    }
  }
  return spans;
}

// Chord tones (plus `extra` intervals) each placed in the octave nearest `centre`, ascending.
std::vector<int> voicing(const Chord& c, int centre, const std::vector<int>& extra = {},
                         bool withRoot = true) {
  std::vector<int> notes;
  // A copy, so the chord in the chart is not altered by the added intervals.
  std::vector<int> intervals = c.intervals;
  intervals.insert(intervals.end(), extra.begin(), extra.end());
  for (int iv : intervals) {
    if (!withRoot && iv == 0) continue;
    // The two loops below bring the note into the range centre - 6 to centre + 5. Am around 66
    // starts as 9, 12 and 16, which become 69, 60 and 64, sorted to 60, 64, 69. Neighbouring
    // chords thus stay close together whatever their roots.
    int note = c.root + iv;
    while (note < centre - 6) note += 12;
    while (note >= centre + 6) note -= 12;
    notes.push_back(note);
  }
  std::sort(notes.begin(), notes.end());
  return notes;
}

int bassNote(int pc, int low) {  // the pitch class in the octave starting at `low`
  // The remainder of a negative number is negative in C++, hence the extra + 12. For pitch class 9
  // and low 38, -29 % 12 is -5, which becomes 7, and the note is 45.
  return low + ((pc - low) % 12 + 12) % 12;
}

// A 16th-note grid; odd steps can be pushed late for a swung feel.
struct Grid {
  // swing is a fraction of a step; 0 gives an even grid.
  double bpm, swing;
  // A step is a quarter of a beat: about 0.107 s at 140 bpm and 0.15 s at 100 bpm.
  double Step() const { return 60.0 / bpm / 4.0; }
  // Takes song-wide steps. Sections start on multiples of 16, so odd steps stay odd after the base
  // is added. At 100 bpm with swing 0.14, step 3 falls at 0.45 + 0.021 s.
  double At(int s) const { return s * Step() + (s % 2 != 0 ? swing * Step() : 0.0); }
};

// Ties timing, mixing and noise together for one song. The members are filled by position in
// makeTheme and makeGameOver, so their order matters.
struct Song {
  Grid grid;
  Mix mix;
  Rng rng;

  // One pitched note from `step` for `len` steps; `legato` < 1 leaves a gap before the next.
  template <typename Render>
  void Note(Render render, int step, int len, int midi, double vel, const Send& send,
            double legato = 0.9) {
    const double t0 = grid.At(step);
    // The duration is the distance between two grid times, so swing lengthens notes that start on
    // even steps and end on odd ones. The floor of 0.02 s keeps very short notes audible; the
    // release comes on top of it and may overlap the next note.
    const double held = std::max(0.02, (grid.At(step + len) - t0) * legato);
    mix.Add(render(midi, held, vel), t0, send);
  }
  void Chip(const Chip& c, int step, int len, int midi, double vel, const Send& send,
            double legato = 0.9) {
    Note([&](int m, double h, double v) { return renderChip(c, m, h, v); }, step, len, midi, vel,
         send, legato);
  }
  // For ready-made drum sounds, whose length is fixed by their renderer and not by the grid.
  void Hit(const std::vector<float>& sound, int step, const Send& send) {
    mix.Add(sound, grid.At(step), send);
  }
};

// ---------------------------------------------------------------------------------------------
// Mastering: level, peak limiting, trim and fades.

struct Stats {
  double peakDb, rmsDb;
};

Stats measure(const std::vector<float>& l, const std::vector<float>& r) {
  double peak = 0.0, sum = 0.0;
  for (size_t i = 0; i < l.size(); ++i) {
    peak =
        std::max({peak, std::abs(static_cast<double>(l[i])), std::abs(static_cast<double>(r[i]))});
    // RMS is taken over both channels as one signal, hence the factor 2 in the divisor below. The
    // max with 1 there avoids dividing by zero when there are no samples.
    sum += static_cast<double>(l[i]) * l[i] + static_cast<double>(r[i]) * r[i];
  }
  return {gainToDb(peak), gainToDb(std::sqrt(sum / (2.0 * std::max<size_t>(1, l.size()))))};
}

void scale(std::vector<float>& l, std::vector<float>& r, double gain) {
  for (size_t i = 0; i < l.size(); ++i) {
    l[i] = static_cast<float>(l[i] * gain);
    r[i] = static_cast<float>(r[i] * gain);
  }
}

struct Limiting {
  // In dB as a positive number, so 3 means the gain fell to about 0.71.
  double deepestDb;  // the largest gain reduction
  double busyShare;  // the share of time with more than 1 dB of reduction
};

// Look-ahead peak limiter: the gain dips smoothly ahead of each peak, so no sample exceeds
// `ceiling` and nothing is clipped.
Limiting limit(std::vector<float>& l, std::vector<float>& r, double ceiling) {
  const size_t n = l.size();
  // 144 samples on either side of the current one are searched for peaks, which is the look-ahead.
  const size_t w = toSamples(0.003);
  std::vector<double> need(n), hold(n);
  for (size_t i = 0; i < n; ++i) {
    const double peak = std::max(std::abs(l[i]), std::abs(r[i]));
    // The gain this sample needs on its own. Both channels share it, so limiting does not shift
    // the stereo image.
    need[i] = peak > ceiling ? ceiling / peak : 1.0;
  }
  std::deque<size_t> window;  // indices with increasing `need`: a running minimum
  // Runs w samples past the end so that the last samples also get a value; no new index is pushed
  // there, and the last one stays inside the window, which therefore is not empty.
  for (size_t i = 0; i < n + w; ++i) {
    if (i < n) {
      while (!window.empty() && need[window.back()] >= need[i]) window.pop_back();
      // Older entries that are not smaller were removed just before, since they can no longer be
      // the minimum while this newer one is in the window. The front is thus the smallest.
      window.push_back(i);
    }
    if (i < w) continue;
    // The window reaches w samples to both sides of centre. Indices that have fallen behind it are
    // dropped from the front before the minimum is read.
    const size_t centre = i - w;
    while (window.front() + 2 * w < i) window.pop_front();
    hold[centre] = need[window.front()];
  }
  const double release = 1.0 - std::exp(-1.0 / (0.12 * kRate));
  double g = 1.0;
  for (size_t i = 0; i < n; ++i) {
    // The gain drops at once to the held minimum and climbs back with a time constant of 0.12 s,
    // without rising above what hold allows.
    g = std::min(hold[i], g + (1.0 - g) * release);
    hold[i] = g;
  }
  // Running sums make each average below cost two lookups, however wide it is.
  std::vector<double> prefix(n + 1, 0.0);
  for (size_t i = 0; i < n; ++i) prefix[i + 1] = prefix[i] + hold[i];
  // The average spans 72 samples to each side, less than the 144 of the minimum search. Every
  // value averaged for a sample has therefore already seen that sample's peak and is no higher
  // than its need, so the mean is not either. Making half larger than w would break this.
  const size_t half = w / 2;
  double deepest = 1.0;
  size_t busy = 0;
  for (size_t i = 0; i < n; ++i) {
    // At both ends of the track the span is cut short, and dividing by b - a keeps the mean
    // correct there.
    const size_t a = i >= half ? i - half : 0, b = std::min(n, i + half + 1);
    const double gain = (prefix[b] - prefix[a]) / static_cast<double>(b - a);
    deepest = std::min(deepest, gain);
    if (gain < dbToGain(-1.0)) ++busy;
    l[i] = static_cast<float>(l[i] * gain);
    r[i] = static_cast<float>(r[i] * gain);
  }
  return {-gainToDb(deepest),
          static_cast<double>(busy) / static_cast<double>(std::max<size_t>(1, n))};
}

void removeDc(std::vector<float>& channel) {
  Svf hp;
  // A 20 Hz high-pass removes any constant offset while leaving the bass notes almost untouched.
  for (float& s : channel) s = static_cast<float>(hp.Run(s, 20.0).hp);
}

// The encoder cuts everything above about 17 kHz at 128 kbit/s; doing it here, before the
// limiter, keeps the decoded peaks close to the limited ones.
void topCut(std::vector<float>& channel) {
  Svf a, b;
  // Two low-pass stages in series double the slope. They can change the peaks, which is another
  // reason for them to come before the limiter.
  for (float& s : channel) s = static_cast<float>(b.Run(a.Run(s, 15000.0).lp, 15000.0).lp);
}

void fadeOut(std::vector<float>& l, std::vector<float>& r, double seconds) {
  const size_t n = l.size(), len = std::min(n, toSamples(seconds));
  for (size_t i = 0; i < len; ++i) {
    // i counts back from the end, so the last sample gets a gain of exactly 0. The length is
    // limited to n above, so a fade longer than the sound is shortened and an empty one is left
    // alone.
    const double g = ramp(static_cast<double>(i) / static_cast<double>(len));
    l[n - 1 - i] = static_cast<float>(l[n - 1 - i] * g);
    r[n - 1 - i] = static_cast<float>(r[n - 1 - i] * g);
  }
}

// ---------------------------------------------------------------------------------------------
// The collision effect: a short wooden thud, about 0.14 s.

void makeCollide(std::vector<float>& l, std::vector<float>& r) {
  const double length = 0.14;
  const size_t n = toSamples(length);
  l.assign(n, 0.0f);
  r.assign(n, 0.0f);
  // Two generators with different seeds give each side its own noise, while the tone is shared, so
  // the thud stays centred and the grit is wide.
  Rng rngL(0x7b1d5eedu), rngR(0x51dec0deu);
  Svf noiseL, noiseR;
  double body = 0.0, knock = 0.0;
  for (size_t i = 0; i < n; ++i) {
    const double t = static_cast<double>(i) / kRate;
    const double hz = 55.0 + 150.0 * std::exp(-t / 0.016);  // the pitch drop that says "thud"
    body = wrap(body + hz / kRate);
    // The knock follows the falling pitch of the body at a ratio that is not a whole number, so it
    // is heard as a hard strike and not as an overtone.
    knock = wrap(knock + 2.76 * hz / kRate);
    const double tone = std::sin(kTwoPi * body) * std::exp(-t / 0.045) +
                        0.22 * std::sin(kTwoPi * knock) * std::exp(-t / 0.012);
    // The noise is darkened as it fades, from a cutoff of 2500 Hz down towards 300 Hz.
    const double cut = 300.0 + 2200.0 * std::exp(-t / 0.01);
    const double grit = 0.45 * std::exp(-t / 0.007);
    const double gain = edges(t, length, 0.001, 0.035);
    const double left = tone + grit * noiseL.Run(rngL.White(), cut).lp;
    const double right = tone + grit * noiseR.Run(rngR.White(), cut).lp;
    // The tanh holds the sum inside -1 to 1. The edge gain comes after it, so the fades themselves
    // are not bent by the saturation.
    l[i] = static_cast<float>(std::tanh(1.4 * left) * gain);
    r[i] = static_cast<float>(std::tanh(1.4 * right) * gain);
  }
  removeDc(l);
  removeDc(r);
  fadeOut(l, r, 0.01);  // the high-pass can leave a tiny tail offset; end on exactly zero
}

// ---------------------------------------------------------------------------------------------
// The title theme: A minor, 140 bpm, pulse lead over an octave-bouncing bass; 54 bars.

enum class ThemePart { kIntro, kVerse, kVerseFull, kBridge, kBreakdown, kTurn };

// chart and lead must cover the same number of bars; makeTheme passes the chart's count to
// parseLine, which stops the run on a mismatch.
struct Section {
  ThemePart part;
  const char* chart;
  const char* lead;
};

// The open form ends on E, which leads on, and the closed form ends on Am, which comes to rest.
// The matching leads share their first six bars through the macro, because only literals can be
// joined this way.
constexpr const char* kVerseChartOpen = "Am | F | C | G | Am | F | G | E";
constexpr const char* kVerseChartClosed = "Am | F | C | G | Am | F | E | Am";
#define KOLVEX_VERSE_START                                                \
  "e5:4 a5:2 e5:2 c5:2 d5:2 e5:4 | f5:3 e5:1 d5:2 c5:2 a4:4 .:2 c5:2 | "  \
  "g5:4 e5:2 c5:2 g4:2 c5:2 e5:2 g5:2 | f5:2 e5:2 d5:4 b4:2 d5:2 g5:4 | " \
  "e5:4 a5:2 b5:2 c6:4 b5:2 a5:2 | a5:2 g5:2 f5:2 e5:2 f5:4 a5:4 | "
constexpr const char* kVerseOpen =
    KOLVEX_VERSE_START "g5:3 f5:1 e5:2 d5:2 b4:2 d5:2 f5:2 e5:2 | e5:6 g#4:2 b4:2 d5:2 c5:2 b4:2";
constexpr const char* kVerseClosed =
    KOLVEX_VERSE_START "b5:3 a5:1 g#5:2 e5:2 f5:2 e5:2 d5:2 b4:2 | a4:6 c5:2 e5:2 a5:6";
#undef KOLVEX_VERSE_START

const std::vector<Section>& themeSections() {
  // Built on the first call and kept, so the pass that counts bars and the pass that plays them
  // see the same list.
  static const std::vector<Section> sections{
      {ThemePart::kIntro, "Am | F | G | E", ".:16 | .:16 | .:16 | .:12 b4:2 d5:2"},
      {ThemePart::kVerse, kVerseChartOpen, kVerseOpen},
      {ThemePart::kVerse, kVerseChartClosed, kVerseClosed},
      {ThemePart::kBridge, "F | G | Em | Am | Dm | G | C | E",
       "c6:6 a5:2 f5:4 a5:4 | b5:6 g5:2 d5:4 g5:4 | g5:4 e5:4 b4:2 e5:2 g5:2 b5:2 | "
       "a5:8 .:4 e5:2 a5:2 | f5:6 e5:2 d5:4 a5:4 | g5:4 f5:2 e5:2 d5:4 b4:4 | "
       "c5:2 e5:2 g5:2 c6:2 b5:2 g5:2 e5:2 g5:2 | g#5:4 e5:2 f5:2 g#5:4 b5:4"},
      {ThemePart::kVerseFull, kVerseChartOpen, kVerseOpen},
      {ThemePart::kBreakdown, "Dm | Am | Dm | E | F | G | Am | E",
       "d5:8 f5:8 | e5:8 c5:8 | d5:4 f5:4 a5:8 | b5:8 g#5:8 | a5:8 c6:8 | b5:8 g5:8 | "
       "a5:8 e5:4 c5:4 | b4:16"},
      {ThemePart::kVerseFull, kVerseChartClosed, kVerseClosed},
      // Ends on the dominant, so the restart on A minor sounds like the next phrase.
      {ThemePart::kTurn, "F | E",
       "a5:2 g5:2 f5:2 e5:2 d5:2 c5:2 b4:2 c5:2 | b4:4 g#4:2 b4:2 e5:4 .:4"},
  };
  return sections;
}

int countBars(const std::vector<ChordSpan>& spans) {
  // Relies on parseChart filling each bar completely, so the end of the last span is a multiple of
  // 16.
  return spans.empty() ? 0 : (spans.back().step + spans.back().len) / 16;
}

void makeTheme(std::vector<float>& l, std::vector<float>& r) {
  const Grid grid{140.0, 0.0};
  int totalBars = 0;
  // The bars are counted before anything is played, because Mix needs its length up front. 54 bars
  // are 864 steps, about 92.6 s at 140 bpm.
  for (const Section& s : themeSections()) totalBars += countBars(parseChart(s.chart));
  const double length = grid.At(totalBars * 16);
  Song song{grid, Mix(length), Rng(0x6b6f6c76u)};

  Chip lead;
  lead.duty = 0.25;
  lead.detuneAmp = 0.35;
  lead.detuneCents = 7.0;
  lead.cutoff = 4200.0;
  lead.cutoffEnv = 3000.0;
  lead.cutoffDecay = 0.08;
  lead.env = {0.006, 0.15, 0.72, 0.05};
  lead.vibDepth = 0.16;
  lead.vibDelay = 0.18;

  Chip shadow;  // the lead an octave down, in the fuller verses
  // With no pulse, the voice is a plain triangle, which sits under the lead without adding buzz.
  shadow.pulseAmp = 0.0;
  shadow.triAmp = 1.0;
  shadow.cutoff = 3000.0;
  shadow.env = {0.006, 0.2, 0.8, 0.05};

  Chip flute;  // the breakdown's slow line
  flute.pulseAmp = 0.35;
  flute.triAmp = 0.9;
  flute.cutoff = 2400.0;
  flute.env = {0.03, 0.3, 0.8, 0.12};
  flute.vibDepth = 0.2;
  flute.vibRate = 5.0;
  flute.vibDelay = 0.25;

  Chip bass;
  bass.pulseAmp = 0.45;
  bass.triAmp = 1.0;
  bass.cutoff = 900.0;
  bass.cutoffEnv = 1800.0;
  bass.cutoffDecay = 0.06;
  bass.env = {0.004, 0.12, 0.6, 0.03};

  Chip arp;
  arp.duty = 0.125;
  arp.cutoff = 2600.0;
  arp.cutoffEnv = 2000.0;
  arp.cutoffDecay = 0.04;
  arp.env = {0.003, 0.07, 0.25, 0.04};

  Chip pad;
  pad.duty = 0.5;
  pad.detuneAmp = 0.8;
  pad.detuneCents = 9.0;
  pad.cutoff = 1300.0;
  pad.env = {0.05, 0.6, 0.65, 0.18};

  // These are positional: gain, pan, reverb, echo. Bass and kick get little or no reverb, which
  // keeps the low end clear.
  const Send leadSend{0.26, 0.05, 0.16, 0.24};
  const Send shadowSend{0.16, -0.15, 0.1, 0.0};
  const Send fluteSend{0.3, 0.0, 0.3, 0.25};
  const Send bassSend{0.3, 0.0, 0.0, 0.0};
  const Send padSend{0.045, 0.0, 0.35, 0.0};
  const Send kickSend{0.5, 0.0, 0.02, 0.0};
  const Send snareSend{0.7, 0.05, 0.14, 0.0};
  const Send hatSend{0.16, 0.3, 0.03, 0.0};
  const Send crashSend{0.05, -0.35, 0.2, 0.0};

  // A reference, not a copy: a copy would start the same noise again instead of continuing the
  // song's sequence.
  Rng& rng = song.rng;
  int base = 0;  // first step of the section
  for (const Section& section : themeSections()) {
    const std::vector<ChordSpan> chart = parseChart(section.chart);
    const int bars = countBars(chart);
    const ThemePart part = section.part;
    const bool full = part == ThemePart::kVerseFull;

    // Melody.
    for (const Event& e : parseLine(section.lead, bars)) {
      if (e.midi < 0) continue;
      const int step = base + e.step;
      // Notes that start on a beat, every fourth step, are a little louder than the rest.
      const double accent = e.step % 4 == 0 ? 1.0 : 0.85;
      if (part == ThemePart::kBreakdown) {
        song.Chip(flute, step, e.len, e.midi, 1.0, fluteSend, 0.95);
        continue;
      }
      song.Chip(lead, step, e.len, e.midi, accent, leadSend);
      if (full || part == ThemePart::kBridge) {
        song.Chip(shadow, step, e.len, e.midi - 12, accent, shadowSend);
      }
    }

    // Harmony: bass, arpeggio, pad.
    for (size_t c = 0; c < chart.size(); ++c) {
      const ChordSpan& span = chart[c];
      const int step = base + span.step;
      // Puts the root between 38 and 49, so the bass stays in one register whatever the chord.
      const int root = bassNote(span.chord.root, 38);
      const int fifth = root + 7;
      const bool introQuiet = part == ThemePart::kIntro && span.step < 32;
      if (part == ThemePart::kBreakdown || introQuiet) {
        song.Chip(bass, step, 8, root, 0.9, bassSend, 0.95);
        // Second half of the bar: the root in even bars of the section, the fifth in odd ones.
        // These two notes fill 16 steps, so they rely on one chord per bar, as all theme charts
        // have.
        song.Chip(bass, step + 8, 8, span.step % 32 == 0 ? root : fifth, 0.8, bassSend, 0.95);
      } else if (part == ThemePart::kBridge) {
        // A 3+3+2 pattern played twice per bar. Steps 6 and 14 are the short ones and jump an
        // octave up, and step 11 takes the fifth.
        for (int s : {0, 3, 6, 8, 11, 14}) {
          const int note = (s == 6 || s == 14) ? root + 12 : (s == 11 ? fifth : root);
          song.Chip(bass, step + s, s == 6 || s == 14 ? 2 : 3, note, 0.9, bassSend, 0.8);
        }
      } else {
        // Eighth notes that alternate between the root on the beat and its octave, played softer,
        // off the beat.
        for (int s = 0; s < span.len; s += 2) {
          song.Chip(bass, step + s, 2, s % 4 == 0 ? root : root + 12, s % 4 == 0 ? 1.0 : 0.8,
                    bassSend, 0.75);
        }
      }

      std::vector<int> tones = voicing(span.chord, 66);
      // Adds the lowest tone an octave up, so a triad gives the four entries that kArpOrder points
      // at. For Am that is 60, 64, 69, 72, played as 60, 64, 69, 72, 64, 69, 72, 69.
      tones.push_back(tones.front() + 12);
      static constexpr std::array<int, 8> kArpOrder{0, 1, 2, 3, 1, 2, 3, 2};
      const double arpLevel = part == ThemePart::kBreakdown ? 0.22
                              : part == ThemePart::kBridge  ? 0.11
                                                            : 0.15;
      for (int s = 0; s < span.len; ++s) {
        const int note = tones[kArpOrder[static_cast<size_t>(s) % kArpOrder.size()] % tones.size()];
        // Alternate steps sit further left or nearer the middle, so the figure moves while staying
        // on the side away from the lead.
        const Send send{arpLevel * (s % 4 == 0 ? 1.0 : 0.8), s % 2 == 0 ? -0.45 : -0.2, 0.12, 0.12};
        song.Chip(arp, step + s, 1, note, 1.0, send, 0.7);
      }

      // The pad is left out of the intro and the plain verses, which makes the later sections
      // sound fuller.
      if (full || part == ThemePart::kBridge || part == ThemePart::kBreakdown ||
          part == ThemePart::kTurn) {
        const std::vector<int> chord = voicing(span.chord, 60);
        for (size_t k = 0; k < chord.size(); ++k) {
          Send send = padSend;
          // Spreads the tones evenly from -0.7 to 0.7: three tones land at -0.7, 0 and 0.7. A
          // single tone goes to the middle, which avoids dividing by zero.
          send.pan = chord.size() > 1 ? -0.7 + 1.4 * static_cast<double>(k) /
                                                   static_cast<double>(chord.size() - 1)
                                      : 0.0;
          song.Chip(pad, step, span.len, chord[k], 1.0, send, 0.97);
        }
      }
    }

    // Drums.
    for (int bar = 0; bar < bars; ++bar) {
      const int b = base + bar * 16;
      const bool last = bar == bars - 1;
      // The last bar of a section leads into the next one with a fill, except in the turn, which
      // leads back to the start of the piece.
      const bool fill = last && part != ThemePart::kTurn;
      if (part == ThemePart::kIntro && bar < 2) continue;
      // A crash marks the first bar of the verses, the bridge and the breakdown.
      if (bar == 0 && part != ThemePart::kIntro && part != ThemePart::kTurn) {
        song.Hit(renderMetal(rng, 0.9, 0.5, 5000.0, 1.5), b, crashSend);
      }
      if (part == ThemePart::kBreakdown) {
        song.Hit(renderKick(rng, 0.9, 48.0, 150.0, 0.16), b, kickSend);
        if (bar % 2 == 1) song.Hit(renderKick(rng, 0.7, 48.0, 150.0, 0.16), b + 10, kickSend);
        // The hats draw from the shared generator twice, once for the level and then for the
        // noise, so no two are quite alike.
        for (int s = 0; s < 16; s += 2) {
          song.Hit(renderMetal(rng, rng.Around(0.5, 0.1), 0.02, 7500.0, 0.08), b + s, hatSend);
        }
        if (last) {
          for (int s = 0; s < 16; ++s) {
            // A roll over all 16 steps of the last bar, rising from 0.25 to 0.85 to lead into the
            // full verse.
            song.Hit(renderSnare(rng, 0.25 + 0.6 * s / 15.0, 0.06), b + s, snareSend);
          }
        } else {
          // One snare in the middle of the bar instead of two makes the breakdown feel half as
          // fast.
          song.Hit(renderSnare(rng, 0.8, 0.1), b + 8, snareSend);
        }
        continue;
      }
      const bool intro = part == ThemePart::kIntro;
      song.Hit(renderKick(rng, 1.0, 48.0, 150.0, 0.16), b, kickSend);
      // In the intro the second kick waits for its fourth bar, so the beat builds up step by step.
      if (!intro || bar == 3) song.Hit(renderKick(rng, 0.9, 48.0, 150.0, 0.16), b + 8, kickSend);
      if (!intro && bar % 2 == 1 && !fill) {
        song.Hit(renderKick(rng, 0.75, 48.0, 150.0, 0.16), b + 10, kickSend);
      }
      if (!intro) song.Hit(renderSnare(rng, 0.9, 0.1), b + 4, snareSend);
      if (fill) {
        for (int s : {10, 12, 13, 14, 15}) {
          // The strokes grow from 0.85 at step 10 to 1.05 at step 15.
          song.Hit(renderSnare(rng, 0.45 + 0.04 * s, 0.07), b + s, snareSend);
        }
      } else if (!intro) {
        song.Hit(renderSnare(rng, 0.95, 0.1), b + 12, snareSend);
      }
      // The hats stop after step 8 in a fill bar, which leaves room for the snares from step 10.
      for (int s = 0; s < (fill ? 10 : 16); s += 2) {
        const bool open = part == ThemePart::kBridge && s % 4 == 2;
        if (open) {
          song.Hit(renderMetal(rng, 0.5, 0.12, 6500.0, 0.3), b + s, hatSend);
        } else {
          song.Hit(renderMetal(rng, rng.Around(s % 4 == 0 ? 0.8 : 0.55, 0.08), 0.025, 7500.0, 0.09),
                   b + s, hatSend);
        }
      }
      if (full && !fill) {
        song.Hit(renderMetal(rng, 0.35, 0.02, 7500.0, 0.08), b + 15, hatSend);
      }
    }
    // Moves on to the next section by its real length; every step above is relative to this value.
    base += bars * 16;
  }

  // Three steps make a dotted eighth, about 0.32 s, so the repeats fall between the beats.
  song.mix.Echo(grid.Step() * 3.0, 0.38, 0.5);
  song.mix.AddReverb(0.6, 0.4, 1.8);
  // Moves the buffers out without copying; song.mix must not be used after this.
  l = std::move(song.mix.Left());
  r = std::move(song.mix.Right());
  removeDc(l);
  removeDc(r);
  fadeOut(l, r, 0.35);  // cuts the echo tails so the restart is clean
}

// ---------------------------------------------------------------------------------------------
// The game-over music: F major, 100 bpm with a light swing, electric piano and a soft lead;
// 88 bars and a ringing last chord.

enum class LoungePart { kIntro, kVerse, kVerseBells, kBridge, kSolo, kSoloFull, kOutro };

// An empty lead or bells line means that voice rests for the whole section, while any other text
// must match the chart's bar count.
struct LoungeSection {
  LoungePart part;
  const char* chart;
  const char* lead;   // the soft lead ("" when it rests)
  const char* bells;  // the bell line ("" when it rests)
};

constexpr const char* kLoungeVerseChart = "Fmaj7 | Dm7 | Gm7 | C7 | Am7 | Dm7 | Gm7 C7 | Fmaj7";
constexpr const char* kLoungeVerse =
    "a4:2 c5:2 e5:4 d5:2 c5:2 a4:4 | .:2 a4:2 c5:2 d5:2 f5:6 e5:2 | "
    "d5:4 bb4:2 g4:2 a4:2 bb4:2 d5:4 | c5:8 .:2 g4:2 bb4:2 c5:2 | "
    "e5:4 g5:2 e5:2 c5:4 a4:4 | f5:6 e5:2 d5:2 c5:2 a4:4 | "
    "bb4:4 d5:2 f5:2 e5:2 d5:2 bb4:2 g4:2 | f4:2 a4:2 c5:2 e5:6 .:4";
constexpr const char* kLoungeBridgeChart = "Bbmaj7 | C7 | Am7 | Dm7 | Bbmaj7 | Am7 D7 | Gm7 | C7";
constexpr const char* kLoungeBridge =
    "d5:6 f5:2 a5:4 f5:4 | g5:6 e5:2 c5:4 bb4:4 | c5:4 e5:4 g5:4 e5:4 | f5:8 d5:4 a4:4 | "
    "bb4:2 d5:2 f5:2 a5:2 g5:4 f5:4 | e5:4 c5:4 f#5:4 a5:4 | g5:6 f5:2 d5:4 bb4:4 | "
    "c5:2 d5:2 e5:2 g5:2 bb5:4 .:4";
constexpr const char* kLoungeSoloChart = "Dm7 | Bbmaj7 | Gm7 | A7 | Dm7 | Bbmaj7 | Gm7 | C7";
constexpr const char* kLoungeSolo =
    "a5:4 f5:2 d5:2 .:4 c5:2 d5:2 | f5:4 d5:2 bb4:2 .:4 a4:2 bb4:2 | "
    "d5:4 bb4:2 g4:2 .:2 a4:2 bb4:2 d5:2 | c#5:6 e5:2 g5:4 e5:4 | f5:4 a5:4 d6:4 c6:2 a5:2 | "
    "bb5:6 a5:2 f5:4 d5:4 | g5:2 f5:2 d5:2 bb4:2 d5:4 g5:4 | e5:8 g5:4 bb5:4";
// The hook: a falling chime on each chord of the turnaround.
#define KOLVEX_HOOK                                                              \
  ".:4 c6:2 a5:2 f5:4 .:4 | .:4 d6:2 a5:2 f5:4 .:4 | .:4 bb5:2 g5:2 d5:4 .:4 | " \
  ".:4 e5:2 g5:2 bb5:4 c6:4"

const std::vector<LoungeSection>& loungeSections() {
  // Eleven sections of eight bars each, 88 in all. The solo line is used twice, first for the
  // bells alone and then for lead and bells together.
  static const std::vector<LoungeSection> sections{
      {LoungePart::kIntro, "Fmaj7 | Dm7 | Gm7 | C7 | Fmaj7 | Dm7 | Gm7 | C7", "",
       ".:16 | .:16 | .:16 | .:16 | " KOLVEX_HOOK},
      {LoungePart::kVerse, kLoungeVerseChart, kLoungeVerse, ""},
      {LoungePart::kVerseBells, kLoungeVerseChart, kLoungeVerse, ""},
      {LoungePart::kBridge, kLoungeBridgeChart, kLoungeBridge, ""},
      {LoungePart::kVerse, kLoungeVerseChart, kLoungeVerse, ""},
      {LoungePart::kSolo, kLoungeSoloChart, "", kLoungeSolo},
      {LoungePart::kSoloFull, kLoungeSoloChart, kLoungeSolo, kLoungeSolo},
      {LoungePart::kBridge, kLoungeBridgeChart, kLoungeBridge, ""},
      {LoungePart::kVerse, kLoungeVerseChart, kLoungeVerse, ""},
      {LoungePart::kVerseBells, kLoungeVerseChart, kLoungeVerse, ""},
      {LoungePart::kOutro, "Fmaj7 | Dm7 | Gm7 | C7 | Fmaj7 | Dm7 | Gm7 C7 | Fmaj7",
       ".:16 | .:16 | .:16 | .:16 | a4:2 c5:2 e5:4 d5:2 c5:2 a4:4 | .:2 a4:2 c5:2 d5:2 f5:8 | "
       "d5:4 bb4:4 c5:4 e5:4 | f5:16",
       KOLVEX_HOOK " | .:16 | .:16 | .:16 | f6:16"},
  };
  return sections;
}
#undef KOLVEX_HOOK

void makeGameOver(std::vector<float>& l, std::vector<float>& r) {
  const Grid grid{100.0, 0.14};
  int totalBars = 0;
  for (const LoungeSection& s : loungeSections()) totalBars += countBars(parseChart(s.chart));
  const double tail = 3.0;  // the last chord rings on
  // 88 bars of 16 steps at 0.15 s are 211.2 s, and the tail makes it 214.2 s.
  const double length = grid.At(totalBars * 16) + tail;
  // Twelve steps are 1.8 s, so the held notes and their releases end inside the 3 s tail and are
  // not cut by the end of the mix.
  const int kRingSteps = 12;  // how far past the last bar line its notes are held
  Song song{grid, Mix(length), Rng(0x0ff1ce5u)};

  Chip lead;
  lead.pulseAmp = 0.55;
  lead.triAmp = 0.7;
  lead.cutoff = 2600.0;
  lead.cutoffEnv = 1500.0;
  lead.cutoffDecay = 0.15;
  lead.env = {0.012, 0.3, 0.7, 0.12};
  lead.vibDepth = 0.18;
  lead.vibRate = 5.0;
  lead.vibDelay = 0.25;

  Chip bass;
  bass.pulseAmp = 0.25;
  bass.triAmp = 1.0;
  bass.cutoff = 700.0;
  bass.cutoffEnv = 900.0;
  bass.cutoffDecay = 0.08;
  bass.env = {0.005, 0.3, 0.55, 0.06};

  auto piano = [](int m, double h, double v) { return renderPiano(m, h, v); };
  auto bell = [](int m, double h, double v) { return renderBell(m, h, v); };

  const Send leadSend{0.3, 0.0, 0.3, 0.18};
  const Send bellSend{0.17, 0.35, 0.4, 0.1};
  const Send bassSend{0.4, 0.0, 0.0, 0.0};
  const Send pianoSend{0.2, 0.0, 0.3, 0.0};
  const Send kickSend{0.48, 0.0, 0.02, 0.0};
  const Send clapSend{0.8, -0.1, 0.25, 0.0};
  const Send shakerSend{0.26, 0.4, 0.05, 0.0};
  const Send tomSend{0.35, 0.0, 0.2, 0.0};

  Rng& rng = song.rng;
  int base = 0;
  for (const LoungeSection& section : loungeSections()) {
    const std::vector<ChordSpan> chart = parseChart(section.chart);
    const int bars = countBars(chart);
    const LoungePart part = section.part;

    // In the outro, notes that reach the last bar line ring on into the tail.
    const int end = bars * 16;
    // A final 16-step note in the outro becomes 28 steps long. Notes that end before the last bar
    // line keep their written length.
    auto ring = [&](const Event& e) {
      return part == LoungePart::kOutro && e.step + e.len == end ? e.len + kRingSteps : e.len;
    };
    // The check is needed because parseLine would count 0 steps in an empty line and stop the run.
    if (*section.lead != '\0') {
      for (const Event& e : parseLine(section.lead, bars)) {
        if (e.midi < 0) continue;
        const double accent = e.step % 4 == 0 ? 1.0 : 0.85;
        song.Chip(lead, base + e.step, ring(e), e.midi, accent, leadSend);
      }
    }
    if (*section.bells != '\0') {
      // In this section the lead plays the same notes, so the bells move up an octave to be heard
      // beside it.
      const int up = part == LoungePart::kSoloFull ? 12 : 0;
      for (const Event& e : parseLine(section.bells, bars)) {
        if (e.midi < 0) continue;
        Send send = bellSend;
        // Here the bells carry the melody alone, so they are raised from 0.17 to about 0.27.
        if (part == LoungePart::kSolo) send.gain *= 1.6;
        song.Note(bell, base + e.step, ring(e), e.midi + up, 0.9, send);
      }
    }

    for (size_t c = 0; c < chart.size(); ++c) {
      const ChordSpan& span = chart[c];
      const int step = base + span.step;
      const bool lastSpan = c + 1 == chart.size();
      const int barInSection = span.step / 16;
      const int root = bassNote(span.chord.root, 36);
      const int fifth = root + 7;
      // The last chord of a section does not look into the next section: it is its own successor,
      // so approach becomes the fifth.
      const Chord& next = lastSpan ? span.chord : chart[c + 1].chord;
      const int nextRoot = bassNote(next.root, 36);
      // A chromatic step into the next root, from whichever side is closer.
      const int approach =
          nextRoot == root ? fifth : (nextRoot > root ? nextRoot - 1 : nextRoot + 1);

      // Electric piano: rootless voicings with a ninth.
      const std::vector<int> chord = voicing(span.chord, 63, {14}, false);
      auto comp = [&](int s, int len, double vel) {
        for (size_t k = 0; k < chord.size(); ++k) {
          Send send = pianoSend;
          // Spreads the tones from -0.45 to 0.45. The divisor needs at least two tones; the
          // seventh chords in these charts give four.
          send.pan = -0.45 + 0.9 * static_cast<double>(k) / static_cast<double>(chord.size() - 1);
          song.Note(piano, step + s, len, chord[k], vel, send, 0.95);
        }
      };
      // In these passages one long chord replaces the rhythm, which keeps them calm. Bars shared
      // by two chords are handled the same way below.
      const bool sustained = part == LoungePart::kSolo ||
                             (part == LoungePart::kIntro && barInSection < 4) ||
                             (part == LoungePart::kOutro && barInSection >= 4);
      if (part == LoungePart::kOutro && lastSpan) {
        comp(0, span.len + kRingSteps, 0.85);
      } else if (sustained || span.len < 16) {
        comp(0, span.len, 0.8);
      } else if (part == LoungePart::kBridge) {
        comp(0, 8, 0.75);
        comp(8, 8, 0.65);
      } else {
        // The three chords start on steps 0, 6 and 10, so the second and third fall between the
        // beats.
        comp(0, 5, 0.8);
        comp(6, 3, 0.6);
        comp(10, 6, 0.7);
      }

      // Bass.
      const bool introQuiet = part == LoungePart::kIntro && barInSection < 4;
      const bool outroEnd = part == LoungePart::kOutro && lastSpan;
      if (outroEnd) {
        song.Chip(bass, step, 16 + kRingSteps, root, 0.9, bassSend, 0.98);
      } else if (introQuiet) {
        // The bass waits for the second half of the intro.
      } else if (part == LoungePart::kBridge || part == LoungePart::kSoloFull) {
        // The second interval of a chord is its third, 3 or 4 semitones, so the walk fits both
        // minor and major chords.
        const int third = root + span.chord.intervals[1];
        const std::array<int, 4> walk{root, third, fifth, approach};
        // One note per beat. A full bar walks root, third, fifth, approach; a half bar has two
        // beats and goes straight from the root to the approach.
        for (int q = 0; q < span.len / 4; ++q) {
          const int note =
              span.len == 16 ? walk[static_cast<size_t>(q)] : (q == 0 ? root : approach);
          song.Chip(bass, step + q * 4, 4, note, q == 0 ? 1.0 : 0.85, bassSend, 0.85);
        }
      } else if (part == LoungePart::kSolo) {
        song.Chip(bass, step, 10, root, 0.9, bassSend, 0.95);
        song.Chip(bass, step + 10, 6, approach, 0.75, bassSend, 0.9);
      } else if (span.len == 16) {
        song.Chip(bass, step, 6, root, 1.0, bassSend, 0.85);
        song.Chip(bass, step + 6, 2, root, 0.7, bassSend, 0.7);
        song.Chip(bass, step + 10, 4, fifth, 0.85, bassSend, 0.85);
        song.Chip(bass, step + 14, 2, approach, 0.75, bassSend, 0.8);
      } else {
        // For half-bar chords: 6 + 2 steps fill the span of 8, with the approach leading into the
        // next chord.
        song.Chip(bass, step, 6, root, 1.0, bassSend, 0.85);
        song.Chip(bass, step + 6, 2, approach, 0.75, bassSend, 0.8);
      }

      // Bell answers in the busier verses: the third and seventh, off the beat.
      if (part == LoungePart::kVerseBells) {
        const std::vector<int> high = voicing(span.chord, 77);
        // Step 6 takes index 1 of the sorted tones on the left, and step 14 takes index 2 on the
        // right. A half-bar span reaches only step 6.
        for (int s = 6; s < span.len; s += 8) {
          const int note = high[static_cast<size_t>(s / 8 + 1) % high.size()];
          Send send = bellSend;
          send.pan = s == 6 ? -0.4 : 0.4;
          song.Note(bell, step + s, 2, note, 0.6, send);
        }
      }
    }

    for (int bar = 0; bar < bars; ++bar) {
      const int b = base + bar * 16;
      const bool last = bar == bars - 1;
      // The same bars in which the piano holds its chords in the intro and outro; here they reduce
      // the drums to a softer shaker and, in the outro, a light kick.
      const bool quiet =
          (part == LoungePart::kIntro && bar < 4) || (part == LoungePart::kOutro && bar >= 4);
      if (part == LoungePart::kOutro && bar == bars - 1) continue;  // let the last chord ring
      if (!(part == LoungePart::kIntro && bar < 2)) {
        // Levels for the four steps of a beat. The third is the strongest, which puts the weight
        // between the beats.
        static constexpr std::array<double, 4> kShake{0.55, 0.25, 0.85, 0.3};
        for (int s = 0; s < 16; ++s) {
          const double vel = kShake[static_cast<size_t>(s % 4)] * (quiet ? 0.6 : 1.0);
          song.Hit(renderShaker(rng, rng.Around(vel, 0.1)), b + s, shakerSend);
        }
      }
      if (quiet) {
        if (part == LoungePart::kOutro)
          song.Hit(renderKick(rng, 0.6, 45.0, 90.0, 0.2), b, kickSend);
        continue;
      }
      // The solo is listed here for clarity of the rule, but its bars leave the loop a few lines
      // below before a fill is considered.
      const bool fill = last && part != LoungePart::kOutro && part != LoungePart::kSolo;
      song.Hit(renderKick(rng, 0.95, 45.0, 90.0, 0.22), b, kickSend);
      // The solo keeps just the shaker, one kick and a clap on the fourth beat, which leaves space
      // for the bells.
      if (part == LoungePart::kSolo) {
        song.Hit(renderClap(rng, 0.55), b + 12, clapSend);
        continue;
      }
      if (bar % 2 == 1) song.Hit(renderKick(rng, 0.6, 45.0, 90.0, 0.2), b + 7, kickSend);
      song.Hit(renderKick(rng, 0.8, 45.0, 90.0, 0.22), b + 10, kickSend);
      song.Hit(renderClap(rng, 0.8), b + 4, clapSend);
      if (fill) {
        // Three toms of falling pitch at steps 11, 13 and 14 take the place of the second clap.
        song.Hit(renderTom(0.8, 196.0), b + 11, tomSend);
        song.Hit(renderTom(0.85, 147.0), b + 13, tomSend);
        song.Hit(renderTom(0.9, 110.0), b + 14, tomSend);
      } else {
        song.Hit(renderClap(rng, 0.85), b + 12, clapSend);
      }
    }
    base += bars * 16;
  }

  // Three steps are 0.45 s here, again a dotted eighth.
  song.mix.Echo(grid.Step() * 3.0, 0.3, 0.6);
  song.mix.AddReverb(0.75, 0.5, 1.6);
  l = std::move(song.mix.Left());
  r = std::move(song.mix.Right());
  removeDc(l);
  removeDc(r);
  // The fade is as long as the tail, so it begins at the last bar line and the ringing chord ends
  // in silence.
  fadeOut(l, r, 3.0);
}

// ---------------------------------------------------------------------------------------------
// Files.

void putU16(std::string& s, uint32_t v) {
  // Low byte first, as WAV requires, whatever the byte order of the machine.
  s += static_cast<char>(v & 0xff);
  s += static_cast<char>((v >> 8) & 0xff);
}
void putU32(std::string& s, uint32_t v) {
  putU16(s, v & 0xffff);
  putU16(s, v >> 16);
}

// Builds the whole file in memory and writes it in one go. Both channels must have the same
// length, since frames is taken from l.
void writeWav(const std::string& path, const std::vector<float>& l, const std::vector<float>& r) {
  const uint32_t frames = static_cast<uint32_t>(l.size());
  std::string out = "RIFF";
  // The size excludes the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the data
  // header make 36, plus 4 bytes per stereo frame.
  putU32(out, 36 + frames * 4);
  out += "WAVEfmt ";
  putU32(out, 16);
  putU16(out, 1);  // PCM
  putU16(out, 2);
  putU32(out, kRate);
  // Bytes per second: 48000 frames of 4 bytes, which is 192000.
  putU32(out, kRate * 4);
  putU16(out, 4);
  putU16(out, 16);
  out += "data";
  putU32(out, frames * 4);
  for (size_t i = 0; i < l.size(); ++i) {
    for (float s : {l[i], r[i]}) {
      // Clamping first keeps the value in range for the 16-bit cast. Full scale maps to 32767 and
      // -32767, so -32768 is not written.
      const long v = std::lround(std::clamp(static_cast<double>(s), -1.0, 1.0) * 32767.0);
      // The casts keep the two's complement bits: -1 becomes 0xffff and is written as two bytes of
      // 0xff.
      putU16(out, static_cast<uint32_t>(static_cast<uint16_t>(static_cast<int16_t>(v))));
    }
  }
  std::ofstream file(path, std::ios::binary);
  file.write(out.data(), static_cast<std::streamsize>(out.size()));
  if (!file) die("cannot write " + path);
}

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  if (!file) die("cannot read " + path);
  return {std::istreambuf_iterator<char>(file), {}};
}

// Reads four bytes with the lowest first, starting from the last so that each shift makes room for
// the next. The caller must make sure that at + 4 is within the string.
uint32_t getU32(const std::string& s, size_t at) {
  uint32_t v = 0;
  for (int k = 3; k >= 0; --k)
    v = (v << 8) | static_cast<unsigned char>(s[at + static_cast<size_t>(k)]);
  return v;
}

// Peak of a 16-bit PCM WAV file, in dBFS.
double wavPeakDb(const std::string& path) {
  const std::string data = readFile(path);
  if (data.size() < 12 || data.compare(0, 4, "RIFF") != 0 || data.compare(8, 4, "WAVE") != 0) {
    die(path + " is not a WAV file");
  }
  size_t at = 12;
  uint16_t bits = 0;
  // Walks the chunks one by one, so extra chunks before the samples are stepped over. A chunk
  // needs at least its 8-byte header to be looked at.
  while (at + 8 <= data.size()) {
    const std::string id = data.substr(at, 4);
    const size_t size = getU32(data, at + 4);
    if (id == "fmt ")
      bits = static_cast<uint16_t>(static_cast<unsigned char>(data[at + 22]) |
                                   static_cast<unsigned char>(data[at + 23]) << 8);
    if (id == "data") {
      // bits stays 0 until a format chunk has been seen, so a file whose data comes first is
      // refused here as well.
      if (bits != 16) die(path + ": only 16-bit PCM is read");
      // The stored size may reach past the end of a cut-off file, so the scan stops at whichever
      // end comes first.
      const size_t end = std::min(data.size(), at + 8 + size);
      int peak = 0;
      for (size_t i = at + 8; i + 1 < end; i += 2) {
        const int16_t v = static_cast<int16_t>(static_cast<unsigned char>(data[i]) |
                                               static_cast<unsigned char>(data[i + 1]) << 8);
        // Widened to int before abs, because 32768, the magnitude of the lowest value, does not
        // fit in 16 bits.
        peak = std::max(peak, std::abs(static_cast<int>(v)));
      }
      return gainToDb(peak / 32768.0);
    }
    // Chunks are padded to an even length, and the padding byte is not part of the stored size.
    at += 8 + size + (size & 1);
  }
  die(path + " has no data chunk");
}

void putSynchsafe(std::string& s, size_t v) {
  if (v >= (1u << 28)) die("tag too large");
  // Seven bits go into each byte, highest first, and the top bit stays clear so that a size cannot
  // look like an MPEG sync. 300 is 2 * 128 + 44 and becomes 00 00 02 2c. Four such bytes hold 28
  // bits, hence the limit above.
  for (int shift : {21, 14, 7, 0}) s += static_cast<char>((v >> shift) & 0x7f);
}

std::string textFrame(const char* id, const std::string& text) {
  const std::string body = "\x03" + text;  // encoding 3: UTF-8
  std::string frame(id, 4);
  // The size counts the encoding byte and the text but not the 10-byte frame header.
  putSynchsafe(frame, body.size());
  frame += std::string(2, '\0');  // no frame flags
  return frame + body;
}

void tagMp3(const std::string& in, const std::string& out, const std::string& title) {
  const std::string audio = readFile(in);
  // An MPEG frame starts with the byte 0xff, while a tagged file starts with the letters ID3, so a
  // second tag is not put in front of the first.
  if (audio.size() < 4 || static_cast<unsigned char>(audio[0]) != 0xff) {
    die(in + " does not start with an MPEG frame (already tagged?)");
  }
  const std::string frames =
      textFrame("TIT2", title) + textFrame("TPE1", "Kolvex") + textFrame("TALB", "Kolvex");
  std::string tag = "ID3";
  tag += '\x04';
  // Zero bytes are appended as single characters, because in a string literal the first one would
  // end the text.
  tag += '\0';  // version 2.4.0
  tag += '\0';  // no flags
  // The size covers the frames only, without the 10 bytes of the tag header.
  putSynchsafe(tag, frames.size());
  std::ofstream file(out, std::ios::binary);
  const std::string all = tag + frames + audio;
  file.write(all.data(), static_cast<std::streamsize>(all.size()));
  if (!file) die("cannot write " + out);
}

// Makes the piece, brings it to its target level and writes it. For music the order is fixed: the
// top cut and the gain both change the peaks, so they come before the limiter.
int render(const std::string& piece, const std::string& path, double trimDb) {
  std::vector<float> l, r;
  // Music is levelled by RMS and then limited; the effect, one short hit, is levelled by RMS
  // a little above the music (short sounds seem quieter) but never past the ceiling.
  const bool music = piece != "collide";
  if (piece == "collide") {
    makeCollide(l, r);
  } else if (piece == "theme") {
    makeTheme(l, r);
  } else if (piece == "gameover") {
    makeGameOver(l, r);
  } else {
    die("unknown piece: " + piece);
  }
  // A ceiling of -2 dB, a gain of about 0.794, leaves some headroom for peaks that grow when the
  // file is encoded.
  const double ceiling = dbToGain(-2.0);
  const double rmsTarget = music ? -15.5 : -14.0;
  const Stats raw = measure(l, r);
  Limiting limiting{0.0, 0.0};
  if (music) {
    topCut(l);
    topCut(r);
    scale(l, r, dbToGain(rmsTarget - raw.rmsDb));
    limiting = limit(l, r, ceiling);
  } else {
    // Takes the smaller of two gains. With a raw RMS of -18 dB and a peak of -3 dB, the level asks
    // for +4 dB but the ceiling allows +1 dB, so the result is +1 dB.
    scale(l, r, std::min(dbToGain(rmsTarget - raw.rmsDb), ceiling / dbToGain(raw.peakDb)));
  }
  // Applied after the limiter, so a negative trim lowers the whole piece evenly, while a positive
  // one would lift peaks above the ceiling.
  scale(l, r, dbToGain(trimDb));
  // Measured again so that the report shows the levels as written, trim included. It goes to
  // stderr, like the other messages.
  const Stats done = measure(l, r);
  std::cerr << piece << ": " << static_cast<double>(l.size()) / kRate << " s, peak " << done.peakDb
            << " dBFS, RMS " << done.rmsDb << " dBFS, limiter " << limiting.deepestDb
            << " dB at most, over 1 dB " << 100.0 * limiting.busyShare << "% of the time\n";
  writeWav(path, l, r);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Leaves out the program name, so args[0] is the command. Both the command and the exact number
  // of arguments must match, or the usage text is shown.
  const std::vector<std::string> args(argv + 1, argv + argc);
  if (args.size() == 3 && args[0] == "render") return render(args[1], args[2], 0.0);
  if (args.size() == 4 && args[0] == "render") return render(args[1], args[2], std::stod(args[3]));
  if (args.size() == 2 && args[0] == "peak") {
    // The number alone goes to stdout, so a calling script can capture it without filtering.
    std::cout << wavPeakDb(args[1]) << "\n";
    return 0;
  }
  if (args.size() == 4 && args[0] == "tag") {
    tagMp3(args[1], args[2], args[3]);
    return 0;
  }
  std::cerr << "usage: make_sounds render collide|theme|gameover OUT.wav [TRIM_DB]\n"
               "       make_sounds peak IN.wav\n"
               "       make_sounds tag IN.mp3 OUT.mp3 TITLE\n";
  return 2;
}
