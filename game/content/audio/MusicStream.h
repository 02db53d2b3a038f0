#pragma once
// A music track played as a stream: one pass through it when it is prepared
// keeps only its level and the few seconds of tail that fold onto its
// opening; each voice that plays it renders it again while it plays
// (MusicMixdown), so no track is ever held whole.

#include <atomic>
#include <memory>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "game/content/audio/MusicMixdown.h"

namespace tetrapod {

struct PreparedTrack {
    std::shared_ptr<const Score> score;
    std::vector<float> tail;  // the mix past the loop point, added onto the opening
    // The level: out = tanh(x * drive) * gain, as the whole render's
    // normalize, saturate and normalize again.
    float drive = 1, gain = 1;
};

// Null when `cancel` is set during the pass (checked every few thousand samples).
std::shared_ptr<const PreparedTrack> prepareTrack(int index, const std::atomic<bool>* cancel = nullptr);

// The final samples of a prepared track, in order from its start.
class MusicProducer : public tp::StreamProducer {
public:
    explicit MusicProducer(std::shared_ptr<const PreparedTrack> track);
    size_t produce(float* out, size_t frames) override;
    void restart() override;

private:
    std::shared_ptr<const PreparedTrack> track_;
    MusicMixdown mixdown_;
    size_t pos_ = 0;
};

// A streamed clip of a prepared track.
tp::ClipPtr streamedClip(std::shared_ptr<const PreparedTrack> track);

}  // namespace tetrapod
