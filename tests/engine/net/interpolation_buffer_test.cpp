/*
 * Runs the interpolation buffer against a simulated network link, in simulated time with seeded
 * random numbers. The play function turns each host tick into zero, one or two timed arrivals,
 * sorts them, then steps a 60 Hz display loop that pushes the packets due and samples the buffer.
 * Its measurements come back as a Playback, which the tests hold against limits. The last test
 * skips the simulation and calls the buffer directly.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>
#include <vector>

#include "engine/net/interpolation_buffer.h"

namespace tp {
namespace {

constexpr double kTick = 1.0 / 30;

// The host's one body moves along x at 1 m/s and turns about y.
BodyPose hostPose(double hostTime) {
    // Position x in metres equals host time in seconds, so tick 90 sits at x = 3 and a displayed x
    // can be compared directly with a playback time.
    return {{float(hostTime), 0, 0}, Quat::axisAngle({0, 1, 0}, float(hostTime * 30))};
}

// Times are in seconds. The lost function is asked once per tick, and a zero in either "every"
// field turns that disturbance off.
struct Link {
    const char* name;
    double latency = 0.05, jitter = 0;
    std::function<bool(int64_t)> lost = [](int64_t) { return false; };
    int reorderEvery = 0;    // every n-th packet arrives just after the next one
    int duplicateEvery = 0;  // every n-th packet arrives twice
};

struct Playback {
    uint64_t underruns = 0;       // after the first second
    double worstError = 0;        // displayed x against the host's x at the playback time, while fed
    double worstBackStep = 0;     // displayed x moving backwards
    double finalDelay = 0, maxDelay = 0;
    bool starvingAtEnd = false;
};

Playback play(const Link& link, double seconds, uint32_t seed = 1) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> jitter(-link.jitter, link.jitter);
    struct Arrival {
        double at;
        int64_t tick;
    };
    std::vector<Arrival> arrivals;
    const int64_t ticks = int64_t(seconds / kTick);
    for (int64_t t = 0; t < ticks; ++t) {
        if (link.lost(t)) continue;
        double at = double(t) * kTick + link.latency + jitter(rng);
        // Without jitter and at 50 ms latency, tick 5 now arrives at 0.255 s and tick 6 at 0.250
        // s, so the two swap.
        if (link.reorderEvery && t % link.reorderEvery == 0) at += kTick + 0.005;
        arrivals.push_back({at, t});
        if (link.duplicateEvery && t % link.duplicateEvery == 0) arrivals.push_back({at + 0.003, t});
    }
    // The loop below stops at the first packet not yet due, so arrivals must be in time order.
    std::stable_sort(arrivals.begin(), arrivals.end(), [](const Arrival& a, const Arrival& b) { return a.at < b.at; });

    InterpolationBuffer buffer(1, {kTick});
    Playback run;
    size_t next = 0;
    uint64_t underrunsAtOneSecond = 0;
    double lastX = -1e9;
    for (double now = 0; now < seconds; now += 1.0 / 60) {
        for (; next < arrivals.size() && arrivals[next].at <= now; ++next) {
            const BodyPose p = hostPose(double(arrivals[next].tick) * kTick);
            const uint8_t shown = 1;
            // Passes the packet's own arrival time, not the display time, so the buffer sees the
            // link's timing without rounding to display frames.
            buffer.push(arrivals[next].tick, &p, &shown, arrivals[next].at);
        }
        BodyPose out;
        uint8_t shown = 0;
        if (!buffer.sample(now, &out, &shown)) continue;
        EXPECT_EQ(shown, 1);
        if (now < 1.0) {
            // Keeps the count from the start-up second so that it can be subtracted at the end.
            underrunsAtOneSecond = buffer.underruns();
        } else {
            // While starving there is no fresh data to match, so the error is not measured;
            // backward steps still are.
            if (!buffer.starving())
                run.worstError = std::max(run.worstError, std::fabs(double(out.position.x) - buffer.playbackTime()));
            run.worstBackStep = std::max(run.worstBackStep, lastX - double(out.position.x));
            run.maxDelay = std::max(run.maxDelay, buffer.delay());
        }
        lastX = out.position.x;
    }
    run.underruns = buffer.underruns() - underrunsAtOneSecond;
    run.finalDelay = buffer.delay();
    run.starvingAtEnd = buffer.starving();
    return run;
}

TEST(InterpolationBuffer, RidesOutJitterLossReorderingAndDuplicatesWithoutUnderruns) {
    Link steady{"steady"};
    Link jitter{"jitter ±20 ms", 0.05, 0.02};
    // Ticks 30 and 31 are lost, for example, leaving 100 ms between the surviving ticks 29 and 32.
    Link bursts{"two lost in a row every second", 0.05, 0.01, [](int64_t t) { return t % 30 < 2; }};
    Link reorder{"reordered and duplicated", 0.05, 0.005};
    reorder.reorderEvery = 5;
    reorder.duplicateEvery = 7;
    double steadyDelay = 0;
    // The steady link must come first, because the others are compared with its delay. Comparing
    // names by pointer works since copies of a Link share the same literal.
    for (const Link& link : {steady, jitter, bursts, reorder}) {
        const Playback r = play(link, 20);
        EXPECT_EQ(r.underruns, 0u) << link.name;
        EXPECT_LT(r.worstError, 0.002) << link.name;
        EXPECT_LE(r.worstBackStep, 0.0) << link.name;
        EXPECT_LT(r.maxDelay, 0.25) << link.name;
        if (link.name == steady.name) steadyDelay = r.finalDelay;
        else EXPECT_GT(r.finalDelay, steadyDelay) << link.name;  // more jitter or loss, more margin
    }
    // Two packets of margin at 30 Hz: about 100 ms behind the fastest arrivals.
    EXPECT_NEAR(steadyDelay, 3 * kTick, 0.01);
}

TEST(InterpolationBuffer, ATwoSecondBlackoutIsOneUnderrunAndPlaybackRecovers) {
    // Sixty ticks at 30 Hz: host time 3 s to 5 s never arrives.
    Link blackout{"blackout", 0.05, 0.01, [](int64_t t) { return t >= 90 && t < 150; }};
    const Playback r = play(blackout, 12);
    // The whole gap counts as one underrun, not one for each displayed frame.
    EXPECT_EQ(r.underruns, 1u);
    EXPECT_FALSE(r.starvingAtEnd);
    EXPECT_LT(r.worstError, 0.002);
    EXPECT_LT(r.finalDelay, 0.25);
}

TEST(InterpolationBuffer, ExtremeLossKeepsShowingTheNewestPoseAndNeverRunsBackwards) {
    Link extreme{"half lost", 0.05, 0.02};
    std::mt19937 rng(9);
    // Must cover every tick played: 30 s needs about 900 entries, and a run beyond 66 s would
    // index past the end.
    std::vector<bool> lost(2000);
    for (size_t i = 0; i < lost.size(); ++i) lost[i] = rng() % 2 == 0;
    extreme.lost = [lost](int64_t t) { return lost[size_t(t)]; };
    const Playback r = play(extreme, 30);
    EXPECT_LE(r.worstBackStep, 0.0);
    EXPECT_LT(r.worstError, 0.002);
    EXPECT_LE(r.maxDelay, 1.0);
}

TEST(InterpolationBuffer, ShowsNothingBeforeTheFirstFrameAndIgnoresDuplicatesAndStaleFrames) {
    InterpolationBuffer buffer(2, {kTick});
    BodyPose out[2];
    uint8_t shown[2] = {7, 7};
    EXPECT_FALSE(buffer.sample(0, out, shown));
    const BodyPose poses[2] = {hostPose(0), hostPose(1)};
    const uint8_t which[2] = {1, 0};
    EXPECT_TRUE(buffer.push(100, poses, which, 0.1));
    EXPECT_FALSE(buffer.push(100, poses, which, 0.11));
    EXPECT_TRUE(buffer.sample(0.2, out, shown));
    EXPECT_EQ(shown[0], 1);
    EXPECT_EQ(shown[1], 0);
    // A jump of a hundred ticks forward is accepted; only frames too far behind are refused.
    EXPECT_TRUE(buffer.push(200, poses, which, 3.0));
    EXPECT_FALSE(buffer.push(100 - int64_t(InterpolationBuffer::kFrames), poses, which, 3.1));
}

}  // namespace
}  // namespace tp
