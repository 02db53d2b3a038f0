/*
 * Renders notes, pad chords and drum hits by adding samples into a mono float buffer, and supplies
 * in-place effects to run over a filled one. The add functions turn a start time into a sample
 * index, take their length from the same frame functions a caller can use to size a buffer first,
 * let span grow the buffer, and then add sample by sample. Oscillators, filters, noise and delay
 * lines are locals, so calls share no state but the buffer. Time inside a sound counts from its
 * own first sample, so a window with an origin receives the same values as a buffer of the whole
 * piece.
 */
#include "game/content/audio/Synth.h"

#include <algorithm>
#include <cmath>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace tetrapod::synth {

DenormalsOff::DenormalsOff() {
#if defined(__SSE__)
    // The whole control register is kept, not just the two bits, so the destructor gives back
    // whatever modes the caller had. The register belongs to the thread, so the guard covers only
    // the thread that creates it.
    saved_ = _mm_getcsr();
    _mm_setcsr(saved_ | 0x8040u);  // flush-to-zero and denormals-are-zero
#endif
}

DenormalsOff::~DenormalsOff() {
#if defined(__SSE__)
    _mm_setcsr(saved_);
#endif
}

// Twelve semitones double the frequency: note 81 gives 440 * 2^(12/12) = 880 Hz. Fractional notes
// work too.
double noteHz(double midi) { return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0); }

namespace {
// Per-sample factor of an exponential decay exp(-k t).
inline float decayStep(double k, double rate) { return float(std::exp(-k / rate)); }

// Truncates to a whole sample. Zero and negative times give 0, which also keeps a negative double
// from being converted to an unsigned type.
inline size_t toIndex(double seconds, double rate) { return seconds <= 0 ? 0 : size_t(seconds * rate); }

// The samples [begin, begin + len) of a buffer that starts at sample `origin`, grown to hold them.
float* span(std::vector<float>& out, size_t origin, size_t begin, size_t len) {
    // With origin 1000, begin 1200 and len 50, the buffer must hold 250 samples and the pointer
    // starts at offset 200. These are unsigned, so begin must not be below origin. The pointer
    // lasts only until the next resize.
    size_t end = begin + len - origin;
    if (out.size() < end) out.resize(end, 0.0f);
    return out.data() + (begin - origin);
}
}  // namespace

// Recomputes the coefficients and leaves the filter's memory alone, so the cutoff can move in the
// middle of a note. A new Svf has zero coefficients and needs one call before it passes sound.
void Svf::set(double cutoffHz, double q) {
    // Capping at 0.45 of the rate keeps the tangent below away from its pole at half the rate; at
    // the cap g_ is about 6.3.
    cutoffHz = std::clamp(cutoffHz, 10.0, rate_ * 0.45);
    g_ = float(std::tan(M_PI * cutoffHz / rate_));
    k_ = float(1.0 / std::max(q, 0.05));
    a1_ = 1.0f / (1.0f + g_ * (g_ + k_));
    a2_ = g_ * a1_;
    a3_ = g_ * a2_;
}

// The output is as long as the input, so any tail that should ring past the sound needs silence
// already appended to buf.
void reverb(std::vector<float>& buf, double rate, float roomSize, float damping, float mix, bool keepDry) {
    // roomSize stretches the comb delays and raises their feedback together. At 44100 Hz and
    // roomSize 0.5 the scale is 1, the first comb is 1557 samples long and fb is 0.83.
    const double scale = rate / 44100.0 * (0.6 + 0.8 * roomSize);
    const int combLen[4] = {1557, 1617, 1491, 1422};
    const int apLen[2] = {225, 556};
    const float fb = 0.7f + 0.26f * roomSize;
    const size_t n = buf.size();
    std::vector<float> wet(n, 0.0f);
    // Each comb runs over the whole buffer on its own (independent loops
    // pipeline far better than four interleaved feedback chains).
    for (int c = 0; c < 4; ++c) {
        std::vector<float> line(size_t(combLen[c] * scale), 0.0f);
        const size_t len = line.size();
        float lp = 0;
        size_t idx = 0;
        for (size_t pos = 0; pos < n;) {
            // A run ends where the buffer or the delay line does, so the inner loop needs no wrap
            // test. With 4000 samples and a 1557-sample line the runs are 1557, 1557 and 886.
            size_t run = std::min(n - pos, len - idx);
            float* l = line.data() + idx;
            const float* in = buf.data() + pos;
            float* w = wet.data() + pos;
            for (size_t i = 0; i < run; ++i) {
                // Read before the slot is overwritten, this is what was stored one full line
                // length ago. The low-pass sits inside the feedback loop, so high frequencies lose
                // more on each pass.
                float y = l[i];
                lp = y * (1 - damping) + lp * damping;
                l[i] = in[i] * 0.25f + lp * fb;
                w[i] += y;
            }
            pos += run;
            idx += run;
            if (idx == len) idx = 0;
        }
    }
    // These run one after the other in place on the summed wet signal, whereas each comb reads the
    // dry input. Their lengths ignore roomSize.
    for (int a = 0; a < 2; ++a) {
        std::vector<float> line(size_t(apLen[a] * rate / 44100.0), 0.0f);
        const size_t len = line.size();
        size_t idx = 0;
        for (size_t pos = 0; pos < n;) {
            size_t run = std::min(n - pos, len - idx);
            float* l = line.data() + idx;
            float* w = wet.data() + pos;
            for (size_t i = 0; i < run; ++i) {
                float b = l[i];
                // Both lines need the incoming w[i], so the store into the delay line comes before
                // w[i] is replaced.
                l[i] = w[i] + b * 0.5f;
                w[i] = b - w[i] * 0.5f;
            }
            pos += run;
            idx += run;
            if (idx == len) idx = 0;
        }
    }
    for (size_t i = 0; i < n; ++i) buf[i] = (keepDry ? buf[i] : 0.0f) + wet[i] * mix;
}

void echo(std::vector<float>& buf, double rate, double delaySeconds, float feedback, float mix) {
    // At least one sample, so that line[0] exists even for a zero delay.
    size_t d = std::max<size_t>(1, size_t(delaySeconds * rate));
    std::vector<float> line(d, 0.0f);
    size_t i = 0;
    float lp = 0;
    for (float& x : buf) {
        float y = line[i];
        lp += (y - lp) * 0.35f;  // each repeat a little darker
        // The line takes x before the echo is mixed into it, so the output does not feed back a
        // second time. The first repeat is therefore unfiltered; later ones have passed through
        // the low-pass and been scaled by feedback.
        line[i] = x + lp * feedback;
        if (++i == d) i = 0;
        x += y * mix;
    }
}

void normalize(std::vector<float>& buf, float peak) {
    float m = 0;
    for (float x : buf) m = std::max(m, std::fabs(x));
    // Near-silence is left alone, since the gain would otherwise divide by zero or blow up
    // rounding residue.
    if (m <= 1e-9f) return;
    float g = peak / m;
    for (float& x : buf) x *= g;
}

// Each fade is capped at the buffer length, and where the two overlap their gains multiply. A
// four-sample fade-in scales by 0, 0.25, 0.5 and 0.75; a zero-length one skips its loop and so its
// division.
void fadeEdges(std::vector<float>& buf, double rate, double inSeconds, double outSeconds) {
    size_t n = buf.size();
    size_t fi = std::min(n, toIndex(inSeconds, rate)), fo = std::min(n, toIndex(outSeconds, rate));
    for (size_t i = 0; i < fi; ++i) buf[i] *= float(i) / float(fi);
    for (size_t i = 0; i < fo; ++i) buf[n - 1 - i] *= float(i) / float(fo);
}

namespace {
// Seconds of fall after the hold. The length and the envelope both use it, so a note reaches
// silence as its span ends.
double noteRelease(Instrument ins) {
    switch (ins) {
    case Instrument::Lead: return 0.12;
    case Instrument::Pluck: return 0.25;
    case Instrument::Pad: return 0.8;
    case Instrument::Bass: return 0.06;
    case Instrument::Bell: return 1.2;
    case Instrument::Brass: return 0.15;
    }
    return 0.1;
}
// Must equal the Pad case above: a buffer sized with noteFrames is filled by addPadChord, which
// uses this value.
constexpr double kPadRelease = 0.8;
// Indexed by the Drum enum, so the order must follow it: kick, snare, hat, open hat, clap.
constexpr double kDrumSeconds[] = {0.45, 0.25, 0.07, 0.32, 0.3};
}  // namespace

size_t startFrame(double start, double rate) { return toIndex(start, rate); }
// A Pluck held for 0.25 s adds 0.25 s of release, which is 22050 samples at 44100 Hz.
size_t noteFrames(Instrument ins, double hold, double rate) { return toIndex(hold + noteRelease(ins), rate); }
size_t padChordFrames(double hold, double rate) { return toIndex(hold + kPadRelease, rate); }
size_t drumFrames(Drum d, double rate) { return toIndex(kDrumSeconds[int(d)], rate); }

void addNote(std::vector<float>& out, size_t origin, double rate, Instrument ins, double start, double hold,
             double midi, float gain) {
    const double hz = noteHz(midi);
    const double release = noteRelease(ins);
    const size_t begin = toIndex(start, rate);
    const size_t len = noteFrames(ins, hold, rate);
    float* o = span(out, origin, begin, len);
    Svf f(rate);
    switch (ins) {
    case Instrument::Lead: {
        Osc a(Wave::Saw, rate), b(Wave::Square, rate), lfo(Wave::Sine, rate);
        for (size_t i = 0; i < len; ++i) {
            double t = double(i) / rate;
            float env = adsr(t, hold, 0.012, 0.15, 0.6, release);
            // The cutoff is refreshed every 16 samples because set computes a tangent. The first
            // refresh falls on sample 0, before the filter is used.
            if ((i & 15) == 0) f.set(1800 + 2200 * env, 0.9);
            // Vibrato of 0.3 % starts after 0.18 s. The LFO does not advance until then, so it
            // begins at phase 0 and the pitch leaves its centre without a jump.
            double vib = 1.0 + (t > 0.18 ? 0.003 * lfo.next(5.5) : 0.0);
            float x = 0.5f * a.next(hz * vib) + 0.35f * b.next(hz * 1.002 * vib);
            o[i] += f.lowpass(x) * env * gain;
        }
        break;
    }
    case Instrument::Pluck: {
        Osc a(Wave::Pulse25, rate), b(Wave::Saw, rate);
        float amp = 1, cut = 1;
        // cut is multiplied once per 16 samples, hence the factor 16: the cutoff sweep still
        // decays as exp(-9t).
        const float ka = decayStep(4.0, rate), kc = decayStep(9.0 * 16, rate);
        for (size_t i = 0; i < len; ++i) {
            double t = double(i) / rate;
            // With a sustain of 1 the envelope only shapes the attack and release; amp supplies
            // the decay.
            float env = amp * adsr(t, hold, 0.002, 0.01, 1.0, release);
            amp *= ka;
            if ((i & 15) == 0) {
                f.set(350 + 4200 * cut, 0.8);
                cut *= kc;
            }
            float x = 0.6f * a.next(hz) + 0.4f * b.next(hz * 0.998);
            o[i] += f.lowpass(x) * env * gain;
        }
        break;
    }
    // A chord of one. addPadChord finds its own span, so o is not used here.
    case Instrument::Pad: addPadChord(out, origin, rate, start, hold, &midi, 1, gain); break;
    case Instrument::Bass: {
        Osc a(Wave::Square, rate), sub(Wave::Sine, rate);
        float cut = 1;
        const float kc = decayStep(12.0 * 16, rate);
        for (size_t i = 0; i < len; ++i) {
            double t = double(i) / rate;
            float env = adsr(t, hold, 0.004, 0.2, 0.7, release);
            if ((i & 15) == 0) {
                f.set(260 + 1000 * cut, 1.1);
                cut *= kc;
            }
            // The sine runs at the note's own pitch, not an octave below, and strengthens the
            // fundamental.
            float x = 0.45f * a.next(hz) + 0.7f * sub.next(hz);
            o[i] += f.lowpass(x) * env * gain;
        }
        break;
    }
    case Instrument::Bell: {
        // Inharmonic partials of a small bell, the upper ones dying first.
        const double ratio[4] = {1.0, 2.76, 5.4, 8.93};
        const float amp[4] = {1.0f, 0.45f, 0.22f, 0.1f};
        const double decay[4] = {2.2, 3.5, 6.0, 9.0};
        Osc p[4] = {{Wave::Sine, rate}, {Wave::Sine, rate}, {Wave::Sine, rate}, {Wave::Sine, rate}};
        float level[4], kd[4];
        for (int k = 0; k < 4; ++k) {
            level[k] = amp[k];
            kd[k] = decayStep(decay[k], rate);
        }
        for (size_t i = 0; i < len; ++i) {
            double t = double(i) / rate;
            float x = 0;
            for (int k = 0; k < 4; ++k) {
                x += level[k] * p[k].next(hz * ratio[k]);
                level[k] *= kd[k];
            }
            float atk = t < 0.003 ? float(t / 0.003) : 1.0f;
            o[i] += x * atk * adsr(t, hold, 0.001, 0.01, 1.0, release) * gain * 0.6f;
        }
        break;
    }
    case Instrument::Brass: {
        Osc a(Wave::Saw, rate), b(Wave::Saw, rate);
        for (size_t i = 0; i < len; ++i) {
            double t = double(i) / rate;
            float env = adsr(t, hold, 0.045, 0.2, 0.75, release);
            // The cutoff follows the envelope, so the tone brightens with the attack: up to 3500
            // Hz at the peak and 2750 Hz at the 0.75 sustain.
            if ((i & 15) == 0) f.set(500 + 3000 * env, 0.7);
            float x = 0.5f * a.next(hz) + 0.5f * b.next(hz * 1.004);
            o[i] += f.lowpass(x) * env * gain;
        }
        break;
    }
    }
}

void addPadChord(std::vector<float>& out, size_t origin, double rate, double start, double hold, const double* midi,
                 int count, float gain) {
    constexpr int kMax = 6;
    // hz holds six entries, so further notes are dropped.
    count = std::min(count, kMax);
    const double release = kPadRelease;
    const size_t begin = toIndex(start, rate);
    const size_t len = padChordFrames(hold, rate);
    float* o = span(out, origin, begin, len);
    // Seven cents each way: a 440 Hz note gets saws near 441.8 and 438.2 Hz, which beat slowly
    // against each other.
    const double up = std::pow(2.0, 7.0 / 1200.0), down = 1.0 / up;
    std::vector<Osc> osc;
    double hz[kMax];
    for (int k = 0; k < count; ++k) {
        hz[k] = noteHz(midi[k]);
        osc.emplace_back(Wave::Saw, rate);
        osc.back().setPhase(0.13 + 0.21 * k);
        osc.emplace_back(Wave::Saw, rate);
        osc.back().setPhase(0.61 + 0.17 * k);
        // Each note owns three consecutive oscillators, up, down and centre; the mixing loop's k *
        // 3 indexing depends on this order.
        osc.emplace_back(Wave::Triangle, rate);
    }
    Svf f(rate);
    f.set(1300, 0.6);
    for (size_t i = 0; i < len; ++i) {
        double t = double(i) / rate;
        float env = adsr(t, hold, 0.35, 0.5, 0.8, release);
        float x = 0;
        for (int k = 0; k < count; ++k)
            x += 0.35f * osc[size_t(k * 3)].next(hz[k] * up) + 0.35f * osc[size_t(k * 3 + 1)].next(hz[k] * down) +
                 0.4f * osc[size_t(k * 3 + 2)].next(hz[k]);
        o[i] += f.lowpass(x) * env * gain;
    }
}

void addDrum(std::vector<float>& out, size_t origin, double rate, Drum d, double start, float gain, uint32_t seed) {
    const size_t begin = toIndex(start, rate);
    const size_t len = drumFrames(d, rate);
    float* o = span(out, origin, begin, len);
    // The multiplication spreads neighbouring seeds far apart, and the same seed repeats the same
    // hit.
    Noise n(seed * 2654435761u + 17u);
    Svf f(rate);
    switch (d) {
    case Drum::Kick: {
        double phase = 0;
        float sweep = 1, amp = 1;
        const float ks = decayStep(32.0, rate), ka = decayStep(8.0, rate);
        for (size_t i = 0; i < len; ++i) {
            double t = double(i) / rate;
            // The pitch falls from 163 Hz towards 48 Hz. Accumulating phase keeps the wave
            // continuous through the sweep, and the wrap keeps it in fastSin's range.
            phase += (48.0 + 115.0 * sweep) / rate;
            if (phase >= 1.0) phase -= 1.0;
            sweep *= ks;
            float click = t < 0.004 ? n.next() * float(1.0 - t / 0.004) * 0.3f : 0.0f;
            o[i] += (detail::fastSin(phase) * amp + click) * gain;
            amp *= ka;
        }
        break;
    }
    case Drum::Snare: {
        f.set(1900, 0.6);
        Osc tone(Wave::Triangle, rate);
        float en = 1, et = 1;
        const float kn = decayStep(17.0, rate), kt = decayStep(28.0, rate);
        for (size_t i = 0; i < len; ++i) {
            // The tone dies faster than the noise, so the hit ends as a rattle.
            float x = f.bandpass(n.next()) * 1.6f * en + 0.5f * tone.next(185) * et;
            en *= kn;
            et *= kt;
            o[i] += x * gain;
        }
        break;
    }
    case Drum::Hat:
    case Drum::OpenHat: {
        f.set(7500, 0.7);
        // The decay suits the length in kDrumSeconds: a closed hat is down to exp(-4.9), under 1
        // %, when its 0.07 s end. A slower decay needs a longer entry there.
        const float k = decayStep(d == Drum::Hat ? 70.0 : 11.0, rate);
        float e = 1;
        for (size_t i = 0; i < len; ++i) {
            o[i] += f.highpass(n.next()) * e * gain * 0.5f;
            e *= k;
        }
        break;
    }
    case Drum::Clap: {
        f.set(1250, 0.9);
        for (size_t i = 0; i < len; ++i) {
            double t = double(i) / rate;
            double burst = std::fmod(t, 0.011);
            // The envelope restarts every 11 ms, giving three bursts in the first 33 ms, then one
            // slower tail.
            float env = t < 0.033 ? float(std::exp(-burst * 180.0)) : float(std::exp(-(t - 0.033) * 14.0));
            o[i] += f.bandpass(n.next()) * env * gain * 1.5f;
        }
        break;
    }
    }
}

}  // namespace tetrapod::synth
