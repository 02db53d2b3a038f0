// The committed climb scripts, run through the console in the Sandbox with
// the real action set: the chair walks up the ramp onto its platform on the
// forward keys of the diagonal pairs, or gets up onto the step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/console/console.h"
#include "engine/core/world.h"
#include "engine/platform/runtime.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/content/levels/LevelTable.h"
#include "game/content/sandbox/Sandbox.h"
#include "game/game_setup.h"
#include "support/emulation.h"

namespace {

// A piece of the Sandbox, read from its level row so the test follows the layout.
const tetrapod::LevelPiece& piece(const char* name) {
    for (const tetrapod::LevelPiece& p : tetrapod::Sandbox::level().pieces)
        if (std::string_view(p.name) == name) return p;
    throw std::runtime_error(std::string("no piece ") + name);
}

struct Feet {
    tp::Vec3 min{1e9f, 1e9f, 1e9f}, max{-1e9f, -1e9f, -1e9f};
    float upright = 0;
    int failedLines = -1;
};

Feet runClimb(const std::string& script) {
    tp::RuntimeOptions o;
    o.headless = true;
    o.quietLog = true;
    tp::Runtime rt(o);
    tetrapod::registerGame(rt);
    Feet f;
    f.failedLines = rt.console().runScript(std::string(TETRAPOD_SOURCE_DIR) + "/tests/scripts/gait/" + script);
    tp::GameObject* chair = rt.world().findRoot(tetrapod::Sandbox::kChairName);
    if (!chair) return f;
    for (int k = 0; k < 4; ++k) {
        tp::GameObject* foot = chair->find("Rig/Leg" + std::to_string(k) + "Lower/Foot");
        if (!foot) continue;
        tp::Vec3 p = foot->transform().position();
        f.min = {std::min(f.min.x, p.x), std::min(f.min.y, p.y), std::min(f.min.z, p.z)};
        f.max = {std::max(f.max.x, p.x), std::max(f.max.y, p.y), std::max(f.max.z, p.z)};
    }
    tp::GameObject* seat = tetrapod::chairSeat(*chair);
    f.upright = seat->transform().up().y;
    return f;
}

}  // namespace

class Climb : public ::testing::TestWithParam<int> {};

TEST_P(Climb, UpTheRampOntoItsPlatform) {
    // The scripts are fixed presses timed on x86-64; the arm64 simulation
    // parts from it at the first step, and a fixed script lands elsewhere.
    TETRAPOD_SKIP_UNDER_EMULATION("the climb scripts are timed against the x86-64 simulation");
    const int type = GetParam();
    const tetrapod::LevelPiece& platform = piece("RampTop");
    const float top = platform.position.y + platform.size.y / 2;
    const float nearEdge = platform.position.z - platform.size.z / 2;
    Feet f = runClimb("ramp_" + std::to_string(type) + ".console");
    std::printf("chair type %d up the ramp: feet z %.2f..%.2f, lowest %.3f m (platform from z %.2f at %.2f m)\n", type,
                f.min.z, f.max.z, f.min.y, nearEdge, top);
    EXPECT_EQ(f.failedLines, 0);
    EXPECT_GT(f.min.z, nearEdge) << "every foot past the top of the ramp";
    EXPECT_GT(f.min.y, top - 0.03f) << "standing on the platform";
    EXPECT_GT(f.upright, 0.8f);
}

// The chair types with a ramp script (tests/scripts/gait/make_gait.py).
INSTANTIATE_TEST_SUITE_P(RampClimbers, Climb, ::testing::Values(0, 1, 2, 4, 5, 6));

class StepClimb : public ::testing::TestWithParam<int> {};

TEST_P(StepClimb, UpOntoTheStep) {
    TETRAPOD_SKIP_UNDER_EMULATION("the climb scripts are timed against the x86-64 simulation");
    const int type = GetParam();
    const tetrapod::LevelPiece& step = piece("Step");
    const tp::Vec3 lo = step.position - step.size * 0.5f, hi = step.position + step.size * 0.5f;
    Feet f = runClimb("step_" + std::to_string(type) + ".console");
    std::printf("chair type %d onto the step: feet x %.2f..%.2f z %.2f..%.2f, lowest %.3f m (step top %.2f m)\n", type,
                f.min.x, f.max.x, f.min.z, f.max.z, f.min.y, hi.y);
    EXPECT_EQ(f.failedLines, 0);
    EXPECT_GT(f.min.x, lo.x);
    EXPECT_LT(f.max.x, hi.x);
    EXPECT_GT(f.min.z, lo.z) << "every foot past the step's near face";
    EXPECT_LT(f.max.z, hi.z) << "and short of its far edge";
    EXPECT_GT(f.min.y, hi.y - 0.03f) << "standing on the step";
    EXPECT_GT(f.upright, 0.8f);
}

// The chair types with a step script (tests/scripts/gait/make_gait.py).
INSTANTIATE_TEST_SUITE_P(StepClimbers, StepClimb, ::testing::Values(4, 7));
