// The committed climb scripts, run through the console in the Sandbox with
// the real action set: the chair walks up the ramp onto its platform on the
// forward keys of the diagonal pairs, or gets up onto the step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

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

std::vector<std::string> scriptLines(const std::string& script) {
    std::ifstream in(std::string(TETRAPOD_SOURCE_DIR) + "/tests/scripts/gait/" + script);
    if (!in) throw std::runtime_error("cannot read " + script);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// The script as a player's hands would play it: every "frames N" held for N
// scaled by a factor drawn from [1 - jitter, 1 + jitter].
std::vector<std::string> jittered(std::vector<std::string> lines, unsigned seed, float jitter) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> wobble(1 - jitter, 1 + jitter);
    for (std::string& line : lines)
        if (line.rfind("frames ", 0) == 0)
            line = "frames " + std::to_string(std::max(1L, std::lround(std::stof(line.substr(7)) * wobble(rng))));
    return lines;
}

Feet runLines(const std::vector<std::string>& lines) {
    tp::RuntimeOptions o;
    o.headless = true;
    o.quietLog = true;
    tp::Runtime rt(o);
    tetrapod::registerGame(rt);
    Feet f;
    f.failedLines = 0;
    for (const std::string& line : lines)
        if (!rt.console().execute(line)) ++f.failedLines;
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

Feet runClimb(const std::string& script) { return runLines(scriptLines(script)); }

struct Box {
    tp::Vec3 lo, hi;
};
Box stepBox() {
    const tetrapod::LevelPiece& step = piece("Step");
    return {step.position - step.size * 0.5f, step.position + step.size * 0.5f};
}

// Every foot on the step's top and the seat upright.
bool standsOnStep(const Feet& f, const Box& step) {
    return f.min.x > step.lo.x && f.max.x < step.hi.x && f.min.z > step.lo.z && f.max.z < step.hi.z &&
           f.min.y > step.hi.y - 0.03f && f.upright > 0.8f;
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
INSTANTIATE_TEST_SUITE_P(RampClimbers, Climb, ::testing::Values(0, 1, 2, 3, 4, 5, 6));

class StepClimb : public ::testing::TestWithParam<int> {};

TEST_P(StepClimb, UpOntoTheStep) {
    TETRAPOD_SKIP_UNDER_EMULATION("the climb scripts are timed against the x86-64 simulation");
    const int type = GetParam();
    const auto [lo, hi] = stepBox();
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
INSTANTIATE_TEST_SUITE_P(StepClimbers, StepClimb, ::testing::Values(0, 1, 2, 3, 4, 5, 6, 7));

// A legged chair's step script is a kick a player can learn: played with
// wobbly timing (each hold ±25 %, eight seeded runs) it still stands the
// chair on the step in 7 of 8 runs.
class StepKick : public ::testing::TestWithParam<int> {};

TEST_P(StepKick, WorksWithAPlayersTiming) {
    TETRAPOD_SKIP_UNDER_EMULATION("the climb scripts are timed against the x86-64 simulation");
    const int type = GetParam();
    const Box step = stepBox();
    const std::vector<std::string> lines = scriptLines("step_" + std::to_string(type) + ".console");
    int on = 0;
    for (unsigned r = 0; r < 8; ++r) {
        Feet f = runLines(jittered(lines, 3000u + r * 7919u, 0.25f));
        ASSERT_EQ(f.failedLines, 0);
        if (standsOnStep(f, step)) ++on;
    }
    std::printf("chair type %d onto the step with a player's timing: %d of 8 runs\n", type, on);
    EXPECT_GE(on, 7);
}

INSTANTIATE_TEST_SUITE_P(StepKickers, StepKick, ::testing::Values(0, 1, 2, 3, 4, 5));
