#pragma once
// A small synthesiser toolkit for the game's own sounds: band-limited
// oscillators, envelopes, filters, noise, a room reverb and an echo, and note
// instruments that add into a mono sample buffer.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace tetrapod::synth {

constexpr double kTau = 6.283185307179586;

// Frequency of a MIDI note number (69 = A4 = 440 Hz).
double noteHz(double midi);

// Deterministic white noise in [-1, 1] (xorshift), so sounds are identical every run.
class Noise {
public:
    explicit Noise(uint32_t seed = 0x9e3779b9u) : s_(seed ? seed : 1) {}
    float next() {
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return float(int32_t(s_)) * (1.0f / 2147483648.0f);
    }

private:
    uint32_t s_;
};

// Decaying filters and reverbs reach denormal floats, which are slow on x86:
// rendering holds one of these so they flush to zero.
class DenormalsOff {
public:
    DenormalsOff();
    ~DenormalsOff();
    DenormalsOff(const DenormalsOff&) = delete;
    DenormalsOff& operator=(const DenormalsOff&) = delete;

private:
    unsigned saved_ = 0;
};

namespace detail {
// Correction around a waveform discontinuity (t: phase in [0, 1), dt: phase step).
inline double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}

// sin(2*pi*t) for t in [0, 1): a corrected parabola, within 0.1 % of the true
// sine and far cheaper, which matters across minutes of music.
inline float fastSin(double t) {
    float u = float(t < 0.5 ? t : t - 1.0) * 2.0f;  // [-1, 1)
    float y = 4.0f * u * (1.0f - std::fabs(u));
    return 0.225f * (y * std::fabs(y) - y) + y;
}

}  // namespace detail

enum class Wave { Sine, Triangle, Saw, Square, Pulse25 };

// Phase-accumulating oscillator; saw and pulse waves are band-limited (polyBLEP).
class Osc {
public:
    Osc(Wave w, double rate) : wave_(w), invRate_(1.0 / rate) {}
    void setPhase(double p) { phase_ = p; }
    [[gnu::always_inline]] inline float next(double hz);

private:
    Wave wave_;
    double invRate_;
    double phase_ = 0;
};

[[gnu::always_inline]] inline float Osc::next(double hz) {
    double dt = std::clamp(hz * invRate_, 0.0, 0.5);
    double t = phase_;
    double v = 0;
    switch (wave_) {
    case Wave::Sine: v = detail::fastSin(t); break;
    case Wave::Triangle: v = t < 0.5 ? 4.0 * t - 1.0 : 3.0 - 4.0 * t; break;
    case Wave::Saw: v = 2.0 * t - 1.0 - detail::polyBlep(t, dt); break;
    case Wave::Square:
    case Wave::Pulse25: {
        double width = wave_ == Wave::Square ? 0.5 : 0.25;
        v = t < width ? 1.0 : -1.0;
        v += detail::polyBlep(t, dt);
        double t2 = t + (1.0 - width);
        if (t2 >= 1.0) t2 -= 1.0;
        v -= detail::polyBlep(t2, dt);
        break;
    }
    }
    phase_ += dt;
    if (phase_ >= 1.0) phase_ -= 1.0;
    return float(v);
}

// Attack-decay-sustain-release level at time t of a note held for `hold` seconds.
inline float adsr(double t, double hold, double a, double d, double s, double r) {
    auto held = [&](double u) {
        if (u < a) return u / a;
        if (u < a + d) return 1.0 - (1.0 - s) * (u - a) / d;
        return s;
    };
    if (t < 0) return 0;
    if (t < hold) return float(held(t));
    double atRelease = held(hold);
    double u = t - hold;
    return u >= r ? 0.0f : float(atRelease * (1.0 - u / r));
}

// Topology-preserving state-variable filter (stable under fast cutoff changes).
class Svf {
public:
    explicit Svf(double rate) : rate_(rate) {}
    void set(double cutoffHz, double q);
    // Returns {low, band, high} for one input sample.
    struct Out { float low, band, high; };
    Out process(float x);
    float lowpass(float x) { return process(x).low; }
    float bandpass(float x) { return process(x).band; }
    float highpass(float x) { return process(x).high; }

private:
    double rate_;
    float g_ = 0, k_ = 1, a1_ = 0, a2_ = 0, a3_ = 0;
    float ic1_ = 0, ic2_ = 0;
};

// Schroeder-style room: four combs and two all-passes; `mix` of wet added in
// place (or replacing the signal when not `keepDry`, for a send bus).
void reverb(std::vector<float>& buf, double rate, float roomSize, float damping, float mix, bool keepDry = true);
// Feedback echo added in place.
void echo(std::vector<float>& buf, double rate, double delaySeconds, float feedback, float mix);

// Scales so the highest absolute sample is `peak` (a silent buffer stays silent).
void normalize(std::vector<float>& buf, float peak);
// Short linear fades at both ends against clicks.
void fadeEdges(std::vector<float>& buf, double rate, double inSeconds, double outSeconds);

// Note instruments: each adds one note at `start` seconds, `hold` seconds long
// (plus its release), at `gain`, into `out`, growing it as needed. In the
// forms with an `origin`, out[0] is sample `origin` of the piece (a window of
// it): the note must not start before it.
enum class Instrument { Lead, Pluck, Pad, Bass, Bell, Brass };
void addNote(std::vector<float>& out, size_t origin, double rate, Instrument ins, double start, double hold,
             double midi, float gain);
inline void addNote(std::vector<float>& out, double rate, Instrument ins, double start, double hold, double midi,
                    float gain) {
    addNote(out, 0, rate, ins, start, hold, midi, gain);
}

// A pad chord: the notes share one envelope and one filter (cheaper than
// separate pad notes, and the same sound since the filter is linear).
void addPadChord(std::vector<float>& out, size_t origin, double rate, double start, double hold, const double* midi,
                 int count, float gain);
inline void addPadChord(std::vector<float>& out, double rate, double start, double hold, const double* midi,
                        int count, float gain) {
    addPadChord(out, 0, rate, start, hold, midi, count, gain);
}

// Drum hits.
enum class Drum { Kick, Snare, Hat, OpenHat, Clap };
void addDrum(std::vector<float>& out, size_t origin, double rate, Drum d, double start, float gain,
             uint32_t seed = 1);
inline void addDrum(std::vector<float>& out, double rate, Drum d, double start, float gain, uint32_t seed = 1) {
    addDrum(out, 0, rate, d, start, gain, seed);
}

// Where the sounds above write: the first sample of one starting at `start`
// seconds and how many samples it spans, so a buffer can be sized before they
// are added.
size_t startFrame(double start, double rate);
size_t noteFrames(Instrument ins, double hold, double rate);
size_t padChordFrames(double hold, double rate);
size_t drumFrames(Drum d, double rate);

// Sample index of a time in seconds (0 for times before the start).
inline size_t sampleAt(double seconds, double rate) { return seconds <= 0 ? 0 : size_t(seconds * rate); }

inline Svf::Out Svf::process(float x) {
    float v3 = x - ic2_;
    float v1 = a1_ * ic1_ + a2_ * v3;
    float v2 = ic2_ + a2_ * ic1_ + a3_ * v3;
    ic1_ = 2 * v1 - ic1_;
    ic2_ = 2 * v2 - ic2_;
    return {v2, v1, x - k_ * v1 - v2};
}

}  // namespace tetrapod::synth
