#include "game/content/audio/MusicStream.h"

#include <algorithm>
#include <cmath>

namespace tetrapod {

namespace {
constexpr size_t kBlock = 4096;
constexpr float kDrivePeak = 1.2f, kLevel = 0.89f;
}  // namespace

std::shared_ptr<const PreparedTrack> prepareTrack(int index, const std::atomic<bool>* cancel) {
    if (index < 0 || index >= musicTrackCount()) return nullptr;
    synth::DenormalsOff fast;
    auto track = std::make_shared<PreparedTrack>();
    track->score = std::make_shared<const Score>(composeTrack(index));
    const Score& sc = *track->score;
    const size_t n = sc.loopFrames, tailLen = sc.totalFrames - n;
    MusicMixdown mix(track->score);
    std::vector<float> block(kBlock);
    track->tail.resize(tailLen);
    float peak = 0;
    for (size_t pos = 0; pos < sc.totalFrames;) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return nullptr;
        size_t got = mix.render(block.data(), kBlock);
        if (got == 0) break;
        for (size_t i = 0; i < got; ++i, ++pos) {
            float x = block[i];
            if (pos >= tailLen && pos < n) peak = std::max(peak, std::fabs(x));
            else if (pos >= n) track->tail[pos - n] = x;
        }
    }
    // The opening with the tail folded onto it, rendered again rather than
    // kept from the start of the pass: a few seconds' work instead of holding
    // them (0.5 MB) through the whole pass.
    mix.restart();
    for (size_t pos = 0; pos < tailLen;) {
        size_t got = mix.render(block.data(), std::min(kBlock, tailLen - pos));
        if (got == 0) break;
        for (size_t i = 0; i < got; ++i, ++pos) peak = std::max(peak, std::fabs(block[i] + track->tail[pos]));
    }
    if (peak > 1e-9f) {
        track->drive = kDrivePeak / peak;
        // tanh is odd and rising, so the loudest sample stays the loudest.
        track->gain = kLevel / std::tanh(peak * track->drive);
    }
    return track;
}

MusicProducer::MusicProducer(std::shared_ptr<const PreparedTrack> track)
    : track_(std::move(track)), mixdown_(track_->score) {}

size_t MusicProducer::produce(float* out, size_t frames) {
    synth::DenormalsOff fast;
    const PreparedTrack& t = *track_;
    const size_t n = t.score->loopFrames;
    size_t count = mixdown_.render(out, std::min(frames, n - pos_));
    for (size_t i = 0; i < count; ++i) {
        float x = out[i];
        // The tail of the end rings on into the opening, so the track loops without a cut.
        if (pos_ + i < t.tail.size()) x += t.tail[pos_ + i];
        out[i] = std::tanh(x * t.drive) * t.gain;
    }
    pos_ += count;
    return count;
}

void MusicProducer::restart() {
    mixdown_.restart();
    pos_ = 0;
}

tp::ClipPtr streamedClip(std::shared_ptr<const PreparedTrack> track) {
    if (!track) return nullptr;
    const Score& sc = *track->score;
    return tp::AudioClip::streamed(sc.name, 1, int(sc.rate), sc.loopFrames,
                                   [track] { return std::make_unique<MusicProducer>(track); });
}

}  // namespace tetrapod
