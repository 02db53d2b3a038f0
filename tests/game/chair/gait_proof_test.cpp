// What a player learns from the key help holds for every chair type on flat
// ground, with the timing of real hands (each phase ±25 %, eight seeded runs):
// alternating the diagonal pairs with the forward keys walks forwards, with
// the backward keys backwards, and one-sided patterns turn each way. The
// office chair rolls forwards on its wheels the same way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/game/chair/gait_harness.h"

using namespace chairtest;

namespace {

constexpr int kRuns = 8;
constexpr float kSeconds = 20;
constexpr float kJitter = 0.25f;

// Frames per phase of each chair type's gait: the rhythm it walks best at.
int gaitFrames(int type) {
    constexpr int kFrames[] = {15, 15, 15, 12, 12, 12, 12, 15};
    return kFrames[type];
}

// q+e, then w+r: the diagonal pairs in turn.
Pattern diagonal(int first, int second, int frames) {
    return {{{first, first + 2}, frames}, {{second, second + 2}, frames}};
}
Pattern forwardGait(int type) { return diagonal(LBF, LFF, gaitFrames(type)); }
Pattern backwardGait(int type) { return diagonal(LBB, LFB, gaitFrames(type)); }
// The right legs step forwards while the left ones step backwards (to turn
// left), or the other way round.
Pattern turnGait(int type, bool left) {
    int f = gaitFrames(type);
    if (left) return {{{LBB, RFF}, f}, {{LFB, RBF}, f}};
    return {{{LBF, RFB}, f}, {{LFF, RBB}, f}};
}
// Wheels: hold all four forward keys.
Pattern roll() { return {{{LBF, LFF, RFF, RBF}, 60}}; }

std::vector<Motion> runs(int type, const Pattern& p, int count) {
    std::vector<Motion> out;
    for (int r = 0; r < count; ++r) {
        ChairWorld w;
        tp::GameObject* chair = w.spawn(type);
        w.frames(30);  // settles on its feet
        out.push_back(drive(w, *chair, p, kSeconds, 1000u + unsigned(r) * 7919u, kJitter));
    }
    return out;
}

float median(std::vector<float> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

class GaitProof : public ::testing::TestWithParam<int> {};

TEST_P(GaitProof, ForwardKeysWalkForwardsBackwardKeysBackwards) {
    const int type = GetParam();
    std::vector<float> fwd, back;
    int forwardOk = 0, backwardOk = 0;
    for (const Motion& m : runs(type, type == 7 ? roll() : forwardGait(type), kRuns)) {
        fwd.push_back(m.forward);
        forwardOk += m.forward >= 2.0f && m.upright > 0.5f;
    }
    std::printf("chair type %d forwards: median %.2f m, worst %.2f m\n", type, median(fwd),
                *std::min_element(fwd.begin(), fwd.end()));
    EXPECT_GE(forwardOk, kRuns - 1) << "runs that went 2 m forwards and ended on their feet";
    if (type == 7) return;
    for (const Motion& m : runs(type, backwardGait(type), kRuns)) {
        back.push_back(m.forward);
        backwardOk += m.forward <= -1.0f && m.upright > 0.5f;
    }
    std::printf("chair type %d backwards: median %.2f m\n", type, median(back));
    EXPECT_GE(backwardOk, kRuns - 1) << "runs that went 1 m backwards and ended on their feet";
}

TEST_P(GaitProof, OneSidedPatternsTurnEachWay) {
    const int type = GetParam();
    if (type == 7) GTEST_SKIP() << "the office chair steers by its wheels";
    for (bool left : {true, false}) {
        std::vector<float> rate;
        for (const Motion& m : runs(type, turnGait(type, left), 3)) rate.push_back(m.turned / kSeconds);
        float r = median(rate);
        std::printf("chair type %d turning %s: %.1f deg/s\n", type, left ? "left" : "right", r);
        if (left) EXPECT_GT(r, 2.0f);
        else EXPECT_LT(r, -2.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(EveryChairType, GaitProof, ::testing::Range(0, 8));
