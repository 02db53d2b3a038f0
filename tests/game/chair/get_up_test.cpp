// A fallen chair gets back on its feet by its own legs: for each chair type
// that can, a committed input pattern rights it from either side and from its
// back within 10 s, with the timing of real hands (each phase ±25 %, eight
// seeded runs), and the program never moves the chair.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "tests/game/chair/gait_harness.h"

using namespace chairtest;

namespace {

constexpr int kRuns = 8;

struct GetUpCase {
    int type;
    const char* how;  // what the player does, in key-help terms
    Pattern pattern;
};

// The starter and dining chairs kick on their four backward keys, then with
// their front legs' ability kicks.
// The child chair turns itself over with its turning abilities (the torque is
// about the seat's own up axis, which lies along the ground once it has
// fallen): g and h in turn. The leisure chair holds its whole-rig get-up pose
// (h): the legs on the ground lever it over, and letting go stands it up.
// The sofa's abilities are its get-up kicks, held together (g and h).
// The bench scrambles on its four backward keys.
// The office chair kicks its base's arms on the four backward keys; its
// wheels reach past the seat, so the seat never pins it where it lies.
const GetUpCase kCases[] = {
    {0, "a, s, d and f held 1.5 s, then g and h 0.75 s", {{{LBB, LFB, RFB, RBB}, 90}, {{Ab1, Ab2}, 45}}},
    {1, "g and h held 2 s, then let go 1 s", {{{Ab1, Ab2}, 120}, {{}, 60}}},
    {2, "a, s, d and f held 1.5 s, then g and h 0.75 s", {{{LBB, LFB, RFB, RBB}, 90}, {{Ab1, Ab2}, 45}}},
    {3, "a, s, d and f held 1.5 s, then let go 0.75 s", {{{LBB, LFB, RFB, RBB}, 90}, {{}, 45}}},
    {4, "g and h held together 1.5 s, then let go 0.75 s", {{{Ab1, Ab2}, 90}, {{}, 45}}},
    {5, "h held 1.5 s, then let go 0.75 s", {{{Ab2}, 90}, {{}, 45}}},
    {6, "g and h in turn, half a second each", {{{Ab1}, 30}, {{Ab2}, 30}}},
    {7, "a, s, d and f held 1.5 s, then let go 0.75 s", {{{LBB, LFB, RFB, RBB}, 90}, {{}, 45}}},
};

struct Lying {
    const char* name;
    tp::Quat pose;
};
const Lying kPoses[] = {{"left side", tp::Quat::axisAngle(tp::Vec3::forward(), 90)},
                        {"right side", tp::Quat::axisAngle(tp::Vec3::forward(), -90)},
                        {"back", tp::Quat::axisAngle(tp::Vec3::right(), -90)}};

}  // namespace

class GetUp : public ::testing::TestWithParam<GetUpCase> {};

TEST_P(GetUp, FromEitherSideAndFromItsBack) {
    const GetUpCase& c = GetParam();
    for (const Lying& l : kPoses) {
        int up = 0;
        float worst = 0;
        for (int r = 0; r < kRuns; ++r) {
            ChairWorld w;
            tp::GameObject* chair = spawnLying(w, c.type, l.pose);
            ASSERT_LT(tetrapod::chairSeat(*chair)->transform().up().y, 0.3f) << l.name << ": lying before the first press";
            Motion m = drive(w, *chair, c.pattern, 10, 2000u + unsigned(r) * 7919u, 0.25f, true);
            if (m.gotUpAt >= 0) {
                ++up;
                worst = std::max(worst, m.gotUpAt);
            }
        }
        std::printf("chair type %d from its %s (%s): up in %d of %d runs, the slowest after %.1f s\n", c.type, l.name,
                    c.how, up, kRuns, worst);
        EXPECT_GE(up, kRuns - 1) << "chair type " << c.type << " from its " << l.name;
    }
}

INSTANTIATE_TEST_SUITE_P(ChairTypes, GetUp, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<GetUpCase>& i) { return "Type" + std::to_string(i.param.type); });
