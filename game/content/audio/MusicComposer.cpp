#include "game/content/audio/MusicComposer.h"

#include <cmath>
#include <vector>

#include "game/content/audio/MusicScore.h"
#include "game/content/audio/MusicStream.h"
#include "game/content/audio/Synth.h"

namespace tetrapod {

using namespace synth;

int MusicComposer::trackCount() { return musicTrackCount(); }

std::string MusicComposer::trackName(int index) { return musicTrackName(index); }

tp::ClipPtr MusicComposer::render(int index, const std::atomic<bool>* cancel) {
    if (index < 0 || index >= trackCount()) return nullptr;
    DenormalsOff fast;
    const Score sc = composeTrack(index);
    const size_t total = sc.totalFrames;
    std::vector<float> drums(total, 0.0f), tonal(total, 0.0f), lead(total, 0.0f);
    std::vector<float>* bus[ScoreEvent::BusCount] = {&drums, &tonal, &lead};
    for (int b = 0; b < sc.bars(); ++b) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return nullptr;
        for (size_t i = sc.barStart[size_t(b)]; i < sc.barStart[size_t(b) + 1]; ++i)
            addEvent(sc.events[i], *bus[sc.events[i].bus], 0, sc.rate);
    }

    echo(lead, sc.rate, sc.eighth * 3, 0.35f, 0.25f);
    // One shared room, fed more by the tonal parts than by the drums. The
    // room's feed takes the drums' buffer and the dry mix the tonal one, so
    // no more than three track-long buffers are ever alive.
    std::vector<float>& room = drums;
    std::vector<float>& mix = tonal;
    for (size_t i = 0; i < total; ++i) {
        const float t = tonal[i], l = lead[i], d = drums[i];
        room[i] = t * 0.45f + l * 0.35f + d * 0.1f;
        mix[i] = t + l + d * 0.9f;
    }
    std::vector<float>().swap(lead);
    reverb(room, sc.rate, sc.room, 0.45f, 1.0f, false);
    for (size_t i = 0; i < total; ++i) mix[i] += room[i];
    std::vector<float>().swap(room);
    // Fold the tail back onto the opening so the track loops without a cut.
    const size_t n = sc.loopFrames;
    for (size_t i = n; i < total; ++i) mix[i - n] += mix[i];
    mix.resize(n);
    // Gentle saturation rounds off only the highest peaks, then the level is set.
    normalize(mix, 1.2f);
    for (float& x : mix) x = std::tanh(x);
    normalize(mix, 0.89f);
    return tp::AudioClip::fromSamples(sc.name, std::move(mix), 1, int(sc.rate));
}

tp::ClipPtr MusicComposer::stream(int index, const std::atomic<bool>* cancel) {
    return streamedClip(prepareTrack(index, cancel));
}

}  // namespace tetrapod
