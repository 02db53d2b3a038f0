// The committed input scripts, the forward keys of the diagonal pairs in turn,
// walk every chair type at least 2 m forwards across the Sandbox's flat ground
// within 20 s and leave it on its feet (chair type 7 rolls). Runs each script through an in-process runtime, with
// the real action set reading the scripted key presses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "engine/core/world.h"
#include "engine/platform/runtime.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/content/sandbox/Sandbox.h"
#include "game/game_setup.h"

namespace {
struct GaitResult {
    float distance = 0;
    float upright = 0;  // seat up · world up at the end
    float x = 0, z = 0;  // where the seat ended
    int failedLines = -1;
};

GaitResult runGait(int type) {
    tp::RuntimeOptions o;
    o.headless = true;
    o.quietLog = true;
    tp::Runtime rt(o);
    tetrapod::registerGame(rt);
    GaitResult r;
    r.failedLines = rt.console().runScript(std::string(TETRAPOD_SOURCE_DIR) + "/tests/scripts/gait/chair_" +
                                           std::to_string(type) + ".console");
    tp::GameObject* chair = rt.world().findRoot(tetrapod::Sandbox::kChairName);
    if (!chair) return r;
    tp::GameObject* seat = tetrapod::chairSeat(*chair);
    tp::Vec3 p = seat->transform().position();
    r.distance = std::sqrt(p.x * p.x + p.z * p.z);
    r.x = p.x;
    r.z = p.z;
    r.upright = seat->transform().up().y;
    return r;
}
}  // namespace

class Gait : public ::testing::TestWithParam<int> {};

TEST_P(Gait, ScriptWalksTheChairTwoMetresForwards) {
    const int type = GetParam();
    GaitResult r = runGait(type);
    EXPECT_EQ(r.failedLines, 0) << "every script line runs";
    std::printf("chair type %d: %.2f m (ends at x %.2f, z %.2f), upright %.2f\n", type, r.distance, r.x, r.z,
                r.upright);
    RecordProperty("distance", std::to_string(r.distance));
    EXPECT_GE(r.z, 2.0f) << "two metres forwards (the chair starts facing +z)";
    EXPECT_GT(r.upright, 0.8f) << "on its feet";
}

INSTANTIATE_TEST_SUITE_P(EveryChairType, Gait, ::testing::Range(0, 8));
