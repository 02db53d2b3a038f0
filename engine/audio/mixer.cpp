/*
 * Turns a pool of voices into 48 kHz stereo samples. Callers hold ids that are checked again on
 * each use, so controls aimed at a voice that has been replaced do nothing. Time moves through
 * mix, which produces sound, or advance, which only moves positions; both rely on the same step
 * for looping and ending. A voice that ends is only marked, and keeps its clip until collect frees
 * the slot or start reuses it.
 */
#include "engine/audio/mixer.h"

#include <algorithm>
#include <cmath>

namespace tp {

namespace {
// Upper limit of frames per pass in mix, which sizes its stack buffer: a request for 600 frames
// runs as 256, 256 and 88.
constexpr int kChunk = 256;
// Limiter release: the gain recovers towards 1 with a time constant of ~60 ms.
constexpr float kCeiling = 0.98f;
// Applied once per output frame: 0.06 s is 2880 frames, so each frame closes about 0.035% of the
// remaining gap to 1.
const float kRelease = 1.0f - std::exp(-1.0f / (0.06f * Mixer::kOutputRate));
}  // namespace

// Resolves an id only while its generation matches the slot, so an id kept after its slot was
// reused yields null instead of reaching the new sound. An ended voice still resolves until
// collect, hence the separate Playing checks in callers.
Mixer::Voice* Mixer::lookup(VoiceId v) {
    if (v.index < 0 || v.index >= kMaxVoices) return nullptr;
    Voice& x = voices_[size_t(v.index)];
    return x.generation == v.generation && x.state != State::Free ? &x : nullptr;
}

const Mixer::Voice* Mixer::lookup(VoiceId v) const { return const_cast<Mixer*>(this)->lookup(v); }

// Needs the clip set first, because the step depends on its sample rate: a 24000 Hz clip at pitch
// 1.5 moves 1.5 * 24000 / 48000 = 0.75 clip frames per output frame. A non-finite volume becomes
// silence and a non-finite pitch becomes 1, which keeps NaN out of the position and the mix.
void Mixer::applyParams(Voice& v, const VoiceParams& p) {
    v.volume = std::isfinite(p.volume) ? std::clamp(p.volume, 0.0f, 1.0f) : 0.0f;
    float pitch = std::isfinite(p.pitch) ? std::clamp(p.pitch, 0.0f, 16.0f) : 1.0f;
    v.step = v.clip ? double(pitch) * v.clip->sampleRate() / kOutputRate : 0.0;
    v.loop = p.loop;
}

VoiceId Mixer::start(ClipPtr clip, const VoiceParams& p, double startSeconds) {
    if (!clip || clip->frames() == 0) return {};
    int slot = -1;
    // Ended slots are taken as well as free ones, so starting a sound need not wait for collect.
    for (int i = 0; i < kMaxVoices; ++i)
        if (voices_[size_t(i)].state != State::Playing) { slot = i; break; }
    if (slot < 0) {
        // Every voice is busy: the oldest one-shot sound makes way.
        uint64_t oldest = UINT64_MAX;
        for (int i = 0; i < kMaxVoices; ++i) {
            const Voice& v = voices_[size_t(i)];
            if (!v.loop && v.serial < oldest) { oldest = v.serial; slot = i; }
        }
        // Every voice is looping, and loops are not evicted.
        if (slot < 0) return {};
    }
    Voice& v = voices_[size_t(slot)];
    v.clip = std::move(clip);
    // Invalidates ids handed out for the slot's previous sound.
    v.generation += 1;
    v.serial = ++serial_;
    v.state = State::Playing;
    v.paused = false;
    applyParams(v, p);
    double frames = double(v.clip->frames());
    v.pos = std::isfinite(startSeconds) ? std::clamp(startSeconds * v.clip->sampleRate(), 0.0, frames) : 0.0;
    // Starting at or past the end wraps a loop to frame 0; a one-shot gets an id whose voice has
    // already ended.
    if (v.pos >= frames) {
        if (v.loop) v.pos = 0;
        else v.state = State::Ended;
    }
    v.lap = 0;
    // Opened after the position is settled, so the cursor begins at the right frame. A null stream
    // sends the voice to mixMemory.
    v.stream = v.state == State::Playing ? v.clip->openStream(uint64_t(v.pos)) : nullptr;
    return {slot, v.generation};
}

void Mixer::stop(VoiceId id) {
    if (Voice* v = lookup(id)) v->state = State::Ended;
}

void Mixer::setPaused(VoiceId id, bool paused) {
    if (Voice* v = lookup(id)) v->paused = paused;
}

void Mixer::setParams(VoiceId id, const VoiceParams& p) {
    if (Voice* v = lookup(id)) applyParams(*v, p);
}

void Mixer::seek(VoiceId id, double seconds) {
    Voice* v = lookup(id);
    if (!v || v->state != State::Playing || !std::isfinite(seconds)) return;
    double frames = double(v->clip->frames());
    v->pos = std::clamp(seconds * v->clip->sampleRate(), 0.0, frames);
    if (v->pos >= frames) {
        if (v->loop) v->pos = 0;
        else v->state = State::Ended;
    }
    if (v->state == State::Playing) seekStream(*v);
}

// Laps restart at zero because the cursor is repositioned to a frame within the first pass;
// mixStream's absolute frame numbers must agree with it.
void Mixer::seekStream(Voice& v) {
    if (!v.stream) return;
    v.lap = 0;
    v.stream->seek(uint64_t(v.pos));
}

bool Mixer::active(VoiceId id) const {
    const Voice* v = lookup(id);
    return v && v->state == State::Playing;
}

double Mixer::position(VoiceId id) const {
    const Voice* v = lookup(id);
    if (!v || v->state != State::Playing) return -1;
    return v->pos / v->clip->sampleRate();
}

// Copes with jumps longer than the clip: in a looping clip of 100 frames, moving from 90 by 250
// gives 340, which adds 3 laps and leaves position 40.
bool Mixer::step(Voice& v, double frames) {
    double len = double(v.clip->frames());
    v.pos += v.step * frames;
    if (v.pos < len) return true;
    if (!v.loop) {
        v.state = State::Ended;
        return false;
    }
    v.lap += uint64_t(v.pos / len);
    v.pos = std::fmod(v.pos, len);
    return true;
}

void Mixer::advance(int64_t frames) {
    if (frames <= 0) return;
    for (Voice& v : voices_)
        if (v.state == State::Playing && !v.paused) step(v, double(frames));
}

void Mixer::mixMemory(Voice& v, float* acc, int n) {
    const AudioClip& c = *v.clip;
    const float* s = c.samples().data();
    const size_t len = c.frames();
    const bool stereo = c.channels() == 2;
    const float g = v.volume;
    for (int i = 0; i < n; ++i) {
        size_t i0 = size_t(v.pos);
        float t = float(v.pos - double(i0));
        size_t i1 = i0 + 1;
        // A loop blends its last frame into frame 0, so the seam is interpolated too.
        if (i1 >= len) i1 = v.loop ? 0 : i0;  // last frame holds rather than reading past the end
        float l, r;
        if (stereo) {
            l = s[i0 * 2] + (s[i1 * 2] - s[i0 * 2]) * t;
            r = s[i0 * 2 + 1] + (s[i1 * 2 + 1] - s[i0 * 2 + 1]) * t;
        } else {
            l = r = s[i0] + (s[i1] - s[i0]) * t;
        }
        acc[i * 2] += l * g;
        acc[i * 2 + 1] += r * g;
        if (!step(v, 1.0)) break;
    }
}

void Mixer::mixStream(Voice& v, float* acc, int n) const {
    StreamCursor& cur = *v.stream;
    const uint64_t len = v.clip->frames();
    const bool stereo = v.clip->channels() == 2;
    const float g = v.volume;
    for (int i = 0; i < n; ++i) {
        size_t i0 = size_t(v.pos);
        float t = float(v.pos - double(i0));
        // The cursor is addressed by frames counted across laps: with 1000 frames, lap 2 and
        // position 999, a0 is 2999 and a1 is 3000, the first frame of the next lap.
        uint64_t a0 = v.lap * len + i0;
        uint64_t a1 = i0 + 1 < len ? a0 + 1 : (v.loop ? (v.lap + 1) * len : a0);
        // Not rendered yet: the voice waits for it (offline, the mix does).
        if (!cur.want(a0, a1) && !(waitForStreams_ && cur.await(a0, a1, std::chrono::seconds(10)))) break;
        const float* f0 = cur.frame(a0);
        const float* f1 = cur.frame(a1);
        float l, r;
        if (stereo) {
            l = f0[0] + (f1[0] - f0[0]) * t;
            r = f0[1] + (f1[1] - f0[1]) * t;
        } else {
            l = r = f0[0] + (f1[0] - f0[0]) * t;
        }
        acc[i * 2] += l * g;
        acc[i * 2 + 1] += r * g;
        if (!step(v, 1.0)) break;
    }
    // Reached after an early break too, so the cursor learns the position even when the voice had
    // to wait.
    cur.release(v.lap * len + uint64_t(v.pos));
}

void Mixer::mix(float* out, int frames) {
    float acc[kChunk * 2];
    while (frames > 0) {
        int n = std::min(frames, kChunk);
        std::fill(acc, acc + n * 2, 0.0f);
        for (Voice& v : voices_) {
            if (v.state != State::Playing || v.paused) continue;
            if (v.stream) mixStream(v, acc, n);
            else mixMemory(v, acc, n);
        }
        // Muting scales the sum to zero after mixing, so voices keep advancing.
        const float m = muted_ ? 0.0f : master_;
        for (int i = 0; i < n; ++i) {
            float l = acc[i * 2] * m, r = acc[i * 2 + 1] * m;
            // Peak limiter: instant attack so the sum stays just under full scale
            // (the clamp below never has to flatten a peak), slow release so a
            // loud moment does not pump.
            float peak = std::max(std::fabs(l), std::fabs(r));
            // A peak of 1.96 sets the gain to 0.5. Both channels share it, which preserves the
            // stereo balance, and it carries over between calls.
            if (peak * limiterGain_ > kCeiling) limiterGain_ = kCeiling / peak;
            else limiterGain_ += (1.0f - limiterGain_) * kRelease;
            out[i * 2] = std::clamp(l * limiterGain_, -1.0f, 1.0f);
            out[i * 2 + 1] = std::clamp(r * limiterGain_, -1.0f, 1.0f);
        }
        out += n * 2;
        frames -= n;
    }
}

void Mixer::collect() {
    for (Voice& v : voices_)
        if (v.state == State::Ended) {
            v.clip.reset();
            v.stream.reset();
            v.state = State::Free;
        }
}

void Mixer::setMasterVolume(float v) { master_ = std::isfinite(v) ? std::clamp(v, 0.0f, 1.0f) : 1.0f; }

int Mixer::activeVoices() const {
    int n = 0;
    for (const Voice& v : voices_) n += v.state == State::Playing;
    return n;
}

}  // namespace tp
