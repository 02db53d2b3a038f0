/*
 * Turns a score into samples by alternating two steps. While the next sample could still receive a
 * note, `render` has `addBar` put one more bar into the buses; otherwise it passes the settled
 * stretch to `mixSettled`, which runs the echo and the room and then advances `pos_`. The bus
 * origins, `nextBar_`, `pos_` and the delay lines describe one moment of the track, so `restart`
 * resets them together.
 */
#include "game/content/audio/MusicMixdown.h"

#include <algorithm>

namespace tetrapod {

namespace {
// The lead's echo and the room: the same figures as synth::echo and
// synth::reverb, whose whole-buffer forms render the track at once.
constexpr double kEchoEighths = 3;
constexpr float kEchoFeedback = 0.35f, kEchoMix = 0.25f;
constexpr float kDamping = 0.45f;
constexpr int kCombLen[4] = {1557, 1617, 1491, 1422};
constexpr int kAllPassLen[2] = {225, 556};
// Spent samples are dropped from a bus once this many pile up.
constexpr size_t kCompactAt = size_t(1) << 13;
}  // namespace

// The score must not be null: `restart` reads it at once to size the delay lines.
MusicMixdown::MusicMixdown(std::shared_ptr<const Score> score) : score_(std::move(score)) { restart(); }

void MusicMixdown::restart() {
    const Score& sc = *score_;
    for (Bus& b : buses_) {
        b.buf.clear();
        b.origin = 0;
    }
    // At least one slot, because `mixSettled` reads the line before it wraps the index. At 116 bpm
    // an eighth lasts 0.2586 s, so three of them at 44100 Hz make 34215 samples.
    echoLine_.assign(std::max<size_t>(1, size_t(sc.eighth * kEchoEighths * sc.rate)), 0.0f);
    echoIdx_ = 0;
    echoLp_ = 0;
    // The comb lengths stretch with the room: 0.5 leaves 1557 as it is, 0.85 scales it by 1.28 to
    // 1992.
    const double scale = sc.rate / 44100.0 * (0.6 + 0.8 * sc.room);
    for (int c = 0; c < 4; ++c) combs_[c] = {std::vector<float>(size_t(kCombLen[c] * scale), 0.0f), 0, 0.0f};
    for (int a = 0; a < 2; ++a) allPasses_[a] = {std::vector<float>(size_t(kAllPassLen[a] * sc.rate / 44100.0), 0.0f), 0};
    feedback_ = 0.7f + 0.26f * sc.room;
    nextBar_ = 0;
    pos_ = 0;
}

// Counts capacity rather than size, since dropping spent samples does not give a bus's memory
// back.
size_t MusicMixdown::heldBytes() const {
    size_t floats = echoLine_.capacity();
    for (const Bus& b : buses_) floats += b.buf.capacity();
    for (const Comb& c : combs_) floats += c.line.capacity();
    for (const AllPass& a : allPasses_) floats += a.line.capacity();
    return floats * sizeof(float);
}

void MusicMixdown::addBar() {
    const Score& sc = *score_;
    const size_t first = sc.barStart[size_t(nextBar_)], last = sc.barStart[size_t(nextBar_) + 1];
    // Room for the whole bar before its notes go in: grown a note at a time, a
    // bus would end up with up to twice the samples it ever holds.
    size_t end[ScoreEvent::BusCount] = {};
    for (size_t i = first; i < last; ++i)
        end[sc.events[i].bus] = std::max(end[sc.events[i].bus], eventEnd(sc.events[i], sc.rate));
    for (int k = 0; k < ScoreEvent::BusCount; ++k) {
        Bus& b = buses_[k];
        // A bus without events in this bar has an end of 0; the test keeps the unsigned
        // subtraction from wrapping.
        const size_t need = end[k] > b.origin ? end[k] - b.origin : 0;
        // Growing by at least an eighth avoids a reallocation for each slightly longer bar: from
        // 80000, a need of 81000 reserves 90000.
        if (need > b.buf.capacity()) b.buf.reserve(std::max(need, b.buf.capacity() + b.buf.capacity() / 8));
    }
    for (size_t i = first; i < last; ++i) {
        const ScoreEvent& e = sc.events[i];
        Bus& b = buses_[e.bus];
        addEvent(e, b.buf, b.origin, sc.rate);
    }
    ++nextBar_;
}

size_t MusicMixdown::render(float* out, size_t count) {
    const Score& sc = *score_;
    size_t done = 0;
    while (done < count && pos_ < sc.totalFrames) {
        // `pos_` stops at the next bar's settled mark, so that bar's notes start at or after
        // `pos_` and never in samples already dropped. Once the bars run out the mark is
        // `totalFrames`, which also keeps `addBar` from reading past `barStart`.
        size_t settled = nextBar_ < sc.bars() ? sc.settled[size_t(nextBar_)] : sc.totalFrames;
        if (settled <= pos_) {
            addBar();
            continue;
        }
        size_t n = std::min(count - done, settled - pos_);
        mixSettled(out + done, n);
        done += n;
    }
    return done;
}

void MusicMixdown::mixSettled(float* out, size_t n) {
    float* bus[ScoreEvent::BusCount];
    for (int k = 0; k < ScoreEvent::BusCount; ++k) {
        Bus& b = buses_[k];
        size_t from = pos_ - b.origin;
        // A bus may end before the window does; the missing part is silence.
        if (b.buf.size() < from + n) b.buf.resize(from + n, 0.0f);
        bus[k] = b.buf.data() + from;
    }
    const float* drums = bus[ScoreEvent::Drums];
    const float* tonal = bus[ScoreEvent::Tonal];
    const float* lead = bus[ScoreEvent::Lead];
    const size_t echoLen = echoLine_.size();
    for (size_t i = 0; i < n; ++i) {
        // The lead's echo, each repeat a little darker.
        float l = lead[i];
        float y = echoLine_[echoIdx_];
        echoLp_ += (y - echoLp_) * 0.35f;
        // The line takes the lead before the echo is mixed into `l`, so the feedback alone sets
        // how repeats fade: 0.25 of the lead, then about 0.25 * 0.35 = 0.09.
        echoLine_[echoIdx_] = l + echoLp_ * kEchoFeedback;
        if (++echoIdx_ == echoLen) echoIdx_ = 0;
        l += y * kEchoMix;
        const float t = tonal[i], d = drums[i];
        const float roomIn = t * 0.45f + l * 0.35f + d * 0.1f;
        const float dry = t + l + d * 0.9f;
        // The room: four combs summed, then two all-passes.
        float wet = 0.0f;
        for (Comb& c : combs_) {
            float cy = c.line[c.idx];
            c.lp = cy * (1 - kDamping) + c.lp * kDamping;
            // The low-pass sits inside the feedback loop, so high frequencies die away faster than
            // low ones.
            c.line[c.idx] = roomIn * 0.25f + c.lp * feedback_;
            if (++c.idx == c.line.size()) c.idx = 0;
            wet += cy;
        }
        for (AllPass& a : allPasses_) {
            float b = a.line[a.idx];
            a.line[a.idx] = wet + b * 0.5f;
            wet = b - wet * 0.5f;
            if (++a.idx == a.line.size()) a.idx = 0;
        }
        out[i] = dry + (0.0f + wet * 1.0f);
    }
    pos_ += n;
    for (Bus& b : buses_)
        if (pos_ - b.origin >= kCompactAt) {
            size_t spent = std::min(pos_ - b.origin, b.buf.size());
            b.buf.erase(b.buf.begin(), b.buf.begin() + std::ptrdiff_t(spent));
            // The origin moves by what was erased, so `pos_ - origin` still finds the same sample.
            b.origin += spent;
        }
}

}  // namespace tetrapod
