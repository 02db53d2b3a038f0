#pragma once
// Shows the host's bodies on a client: frames are played back a little in
// the past, between the two frames around the playback time, so lost, late
// and reordered packets do not show. The delay adjusts itself: it covers
// the arrival jitter seen over the last two seconds plus the gap of two lost
// packets, and grows by a packet after each underrun (decaying again while
// the stream is healthy). The playback clock follows the target by running
// up to 10 % fast or slow, and snaps only when far off (at the start). When
// frames run out (a blackout) it holds the newest frame and counts one
// underrun; when they come back it carries on at the right point. Remote
// bodies are never simulated or extrapolated. Nothing allocates after
// construction.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/net/snapshot_layout.h"

namespace tp {

struct InterpolationSettings {
    double tickSeconds = 1.0 / 30;  // the host's send interval
    double lossMargin = 2;          // lost packets in a row the delay rides out
    double minDelay = 0.03, maxDelay = 1.0;
    double jitterWindow = 2.0;      // seconds of arrivals the jitter is measured over
};

class InterpolationBuffer {
public:
    static constexpr size_t kFrames = 64;

    InterpolationBuffer(size_t bodyCount, InterpolationSettings settings = {});

    // A decoded frame: its tick (host time = tick × tickSeconds), the poses and
    // which bodies are shown, and the local time it arrived (seconds). A
    // duplicate or a frame too old to be shown again is ignored (false).
    bool push(int64_t tick, const BodyPose* poses, const uint8_t* shown, double arrival);
    // Moves playback to local time `now` (never backwards) and writes the
    // poses to show and which are shown. False before any frame arrived.
    bool sample(double now, BodyPose* out, uint8_t* shown);

    // Playback delay behind the fastest arrivals, its target, in seconds.
    double delay() const { return delay_; }
    double targetDelay() const;
    double playbackTime() const { return play_; }  // host time being shown
    bool starving() const { return starving_; }
    uint64_t underruns() const { return underruns_; }

private:
    struct Frame {
        int64_t tick = 0;
        std::vector<BodyPose> poses;
        std::vector<uint8_t> shown;
    };
    struct Arrival {
        double at = 0, offset = 0;
    };
    const Frame& at(size_t k) const { return frames_[order_[k]]; }
    void forgetOldArrivals(double now);

    InterpolationSettings settings_;
    size_t bodies_;
    std::array<Frame, kFrames> frames_;
    // Slots of the frames held, oldest tick first; the first is the newest
    // frame at or before the playback time once playback has started.
    std::array<uint8_t, kFrames> order_{};
    size_t count_ = 0;
    bool any_ = false;
    std::array<Arrival, 256> arrivals_;
    size_t arrivalHead_ = 0, arrivalCount_ = 0;
    double lastNow_ = 0, play_ = 0, delay_ = 0, boost_ = 0, lastUnderrun_ = 0;
    bool started_ = false, starving_ = false;
    uint64_t underruns_ = 0;
};

}  // namespace tp
