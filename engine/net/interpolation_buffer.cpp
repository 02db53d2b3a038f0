#include "engine/net/interpolation_buffer.h"

#include <algorithm>
#include <cmath>

namespace tp {

namespace {

constexpr double kMaxRateChange = 0.1;  // playback runs at most 10 % fast or slow
constexpr double kCatchUpGain = 2.0;    // per second of clock error
constexpr double kSnapError = 0.5;      // seconds off target before playback jumps
constexpr double kBoostDecay = 10.0;    // seconds of healthy stream that undo one underrun's packet

Quat nlerp(Quat a, Quat b, float t) {
    if (a.dot(b) < 0) b = {-b.x, -b.y, -b.z, -b.w};
    return Quat{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t}
        .normalized();
}

}  // namespace

InterpolationBuffer::InterpolationBuffer(size_t bodyCount, InterpolationSettings settings)
    : settings_(settings), bodies_(bodyCount) {
    for (Frame& f : frames_) {
        f.poses.resize(bodyCount);
        f.shown.resize(bodyCount);
    }
}

void InterpolationBuffer::forgetOldArrivals(double now) {
    while (arrivalCount_ > 1) {
        const Arrival& oldest = arrivals_[(arrivalHead_ + arrivals_.size() - arrivalCount_) % arrivals_.size()];
        if (oldest.at >= now - settings_.jitterWindow) break;
        --arrivalCount_;
    }
}

bool InterpolationBuffer::push(int64_t tick, const BodyPose* poses, const uint8_t* shown, double arrival) {
    size_t pos = count_;
    while (pos > 0 && at(pos - 1).tick > tick) --pos;
    if (pos > 0 && at(pos - 1).tick == tick) return false;  // a duplicate
    // Older than the frame being shown: too late to matter.
    if (pos == 0 && count_ > 0 && started_ && double(at(0).tick) * settings_.tickSeconds <= play_) return false;
    uint8_t slot;
    if (count_ == kFrames) {
        if (pos == 0) return false;
        slot = order_[0];  // the oldest goes
        std::copy(order_.begin() + 1, order_.begin() + long(pos), order_.begin());
        --pos;
    } else {
        // Slots in use are exactly those listed: find a free one.
        std::array<bool, kFrames> used{};
        for (size_t k = 0; k < count_; ++k) used[order_[k]] = true;
        slot = 0;
        while (used[slot]) ++slot;
        std::copy_backward(order_.begin() + long(pos), order_.begin() + long(count_), order_.begin() + long(count_) + 1);
        ++count_;
    }
    order_[pos] = slot;
    Frame& f = frames_[slot];
    f.tick = tick;
    std::copy(poses, poses + bodies_, f.poses.begin());
    std::copy(shown, shown + bodies_, f.shown.begin());
    any_ = true;
    arrivals_[arrivalHead_] = {arrival, arrival - double(tick) * settings_.tickSeconds};
    arrivalHead_ = (arrivalHead_ + 1) % arrivals_.size();
    arrivalCount_ = std::min(arrivalCount_ + 1, arrivals_.size());
    return true;
}

double InterpolationBuffer::targetDelay() const {
    double lo = 0, hi = 0;
    for (size_t k = 0; k < arrivalCount_; ++k) {
        const double o = arrivals_[(arrivalHead_ + arrivals_.size() - 1 - k) % arrivals_.size()].offset;
        lo = k == 0 ? o : std::min(lo, o);
        hi = k == 0 ? o : std::max(hi, o);
    }
    // Between two arrivals the newest frame is up to one tick old; each lost
    // packet adds a tick; late arrivals add their spread.
    const double d = (hi - lo) + (1 + settings_.lossMargin) * settings_.tickSeconds + boost_;
    return std::clamp(d, settings_.minDelay, settings_.maxDelay);
}

bool InterpolationBuffer::sample(double now, BodyPose* out, uint8_t* shown) {
    if (!any_) return false;
    if (started_ && now < lastNow_) now = lastNow_;
    forgetOldArrivals(now);
    double fastest = 0;
    for (size_t k = 0; k < arrivalCount_; ++k) {
        const double o = arrivals_[(arrivalHead_ + arrivals_.size() - 1 - k) % arrivals_.size()].offset;
        fastest = k == 0 ? o : std::min(fastest, o);
    }
    const double target = targetDelay();
    const double goal = now - fastest - target;
    const double dt = started_ ? now - lastNow_ : 0;
    const double error = goal - (play_ + dt);  // how far off running at normal speed would leave it
    if (!started_ || std::fabs(error) > kSnapError) {
        play_ = goal;
    } else {
        play_ += dt * (1 + std::clamp(error * kCatchUpGain, -kMaxRateChange, kMaxRateChange));
    }
    started_ = true;
    lastNow_ = now;
    delay_ = now - fastest - play_;
    if (boost_ > 0 && now - lastUnderrun_ > kBoostDecay) {
        boost_ = std::max(0.0, boost_ - settings_.tickSeconds * dt / kBoostDecay);
    }

    // The frames around the playback time; older ones are no longer needed.
    const double playTick = play_ / settings_.tickSeconds;
    while (count_ >= 2 && double(at(1).tick) <= playTick) {
        std::copy(order_.begin() + 1, order_.begin() + long(count_), order_.begin());
        --count_;
    }
    const Frame* a = double(at(0).tick) <= playTick ? &at(0) : nullptr;
    const Frame* b = a ? (count_ >= 2 ? &at(1) : nullptr) : &at(0);
    const bool starving = !b;
    if (starving && !starving_) {
        ++underruns_;
        lastUnderrun_ = now;
        boost_ = std::min(boost_ + settings_.tickSeconds, 4 * settings_.tickSeconds);
    }
    starving_ = starving;

    if (!a) a = b;  // before the first frame: show the first
    if (!b) b = a;
    const float t = a == b ? 0.0f
                           : float(std::clamp((playTick - double(a->tick)) / double(b->tick - a->tick), 0.0, 1.0));
    for (size_t i = 0; i < bodies_; ++i) {
        const bool sa = a->shown[i] != 0, sb = b->shown[i] != 0;
        if (sa && sb) {
            out[i].position = lerp(a->poses[i].position, b->poses[i].position, t);
            out[i].rotation = nlerp(a->poses[i].rotation, b->poses[i].rotation, t);
        } else if (sa || sb) {
            out[i] = sa ? a->poses[i] : b->poses[i];
        }
        shown[i] = (sa || sb) ? 1 : 0;
    }
    return true;
}

}  // namespace tp
