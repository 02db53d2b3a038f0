#pragma once
// Signal helpers for the audio tests: tone clips and measurements of rendered
// stereo output (level by RMS, frequency by zero crossings).

#include <cmath>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"

namespace audiotest {

inline tp::ClipPtr sine(const std::string& name, float hz, float seconds, float amp = 0.5f, int rate = 48000) {
    std::vector<float> s(size_t(seconds * rate));
    for (size_t i = 0; i < s.size(); ++i) s[i] = amp * std::sin(2.0 * M_PI * hz * double(i) / rate);
    return tp::AudioClip::fromSamples(name, std::move(s), 1, rate);
}

// One channel of an interleaved stereo buffer, frames [from, to).
inline std::vector<float> channel(const std::vector<float>& st, int ch, size_t from = 0, size_t to = SIZE_MAX) {
    std::vector<float> out;
    size_t frames = st.size() / 2;
    for (size_t i = from; i < std::min(to, frames); ++i) out.push_back(st[i * 2 + size_t(ch)]);
    return out;
}

inline double rms(const std::vector<float>& x) {
    double sum = 0;
    for (float v : x) sum += double(v) * v;
    return x.empty() ? 0 : std::sqrt(sum / double(x.size()));
}

inline float peak(const std::vector<float>& x) {
    float p = 0;
    for (float v : x) p = std::max(p, std::fabs(v));
    return p;
}

// Frequency from the rising zero crossings between the first and last one.
inline double frequency(const std::vector<float>& x, int rate = 48000) {
    long first = -1, last = -1, count = 0;
    for (size_t i = 1; i < x.size(); ++i)
        if (x[i - 1] < 0 && x[i] >= 0) {
            if (first < 0) first = long(i);
            last = long(i);
            ++count;
        }
    if (count < 2) return 0;
    return double(count - 1) * rate / double(last - first);
}

// Frames until the signal stays silent (the length of the sound).
inline size_t soundingFrames(const std::vector<float>& x, float threshold = 1e-4f) {
    size_t last = 0;
    for (size_t i = 0; i < x.size(); ++i)
        if (std::fabs(x[i]) > threshold) last = i + 1;
    return last;
}

}  // namespace audiotest
