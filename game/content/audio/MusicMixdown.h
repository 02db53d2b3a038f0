#pragma once
// Mixes a score down a window at a time, in order from its start: the notes
// of each bar are added when the window reaches them, and the lead's echo and
// the shared room carry their state from one window to the next, so the
// samples come out as the whole track rendered at once would have them. Holds
// a few seconds of samples, however long the track.

#include <memory>
#include <vector>

#include "game/content/audio/MusicScore.h"

namespace tetrapod {

class MusicMixdown {
public:
    explicit MusicMixdown(std::shared_ptr<const Score> score);

    // Back to the first sample.
    void restart();
    // Writes the next samples of the dry mix plus the room, before the tail is
    // folded onto the opening and before the level is set: `count` of them,
    // fewer at the score's total length (its tail included). Returns how many.
    size_t render(float* out, size_t count);
    size_t position() const { return pos_; }
    // The samples it holds now (its buses, the echo and the room), in bytes.
    size_t heldBytes() const;
    const Score& score() const { return *score_; }

private:
    // A bus's pending samples: buf[0] is sample `origin` of the track.
    struct Bus {
        std::vector<float> buf;
        size_t origin = 0;
    };
    struct Comb {
        std::vector<float> line;
        size_t idx = 0;
        float lp = 0;
    };
    struct AllPass {
        std::vector<float> line;
        size_t idx = 0;
    };
    void addBar();
    // Mixes samples [pos_, pos_ + n), all of them settled.
    void mixSettled(float* out, size_t n);

    std::shared_ptr<const Score> score_;
    Bus buses_[ScoreEvent::BusCount];
    std::vector<float> echoLine_;
    size_t echoIdx_ = 0;
    float echoLp_ = 0;
    Comb combs_[4];
    AllPass allPasses_[2];
    float feedback_ = 0;
    int nextBar_ = 0;
    size_t pos_ = 0;
};

}  // namespace tetrapod
