// One 0.02 s physics step (4 substeps) of the reference rig set: a 2 kg seat,
// eight 0.3 kg capsule segments and eight driven joints per rig, on a static
// plane. The same rigs on bare Bullet (same bodies and joint rows, no
// component layer) give the baseline. Targets switch every 20 steps in both.
#include <benchmark/benchmark.h>

#include <chrono>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/configurable_joint.h"
#include "engine/physics/physics_world.h"
#include "tests/support/physics/reference_rig.h"

using namespace tp;

namespace {
Quat targetFor(long step, int joint) {
    float a = float((step / 20 + joint) % 5) * 20 - 40;
    return Quat::euler(a, 0, 0);
}
}  // namespace

static void BM_PhysicsStepRigs(benchmark::State& state) {
    const int n = int(state.range(0));
    World world;
    PhysicsWorld& physics = installPhysics(world);
    world.createObject("Ground")->addComponent<PlaneCollider>();
    std::vector<ReferenceRig> rigs;
    for (int r = 0; r < n; ++r) rigs.push_back(buildReferenceRig(world, {float(r % 10) * 1.5f, 0, float(r / 10) * 1.5f}, 1 + r));
    for (int i = 0; i < 50; ++i) physics.step(0.02f);
    long step = 0;
    for (auto _ : state) {
        if (step % 20 == 0)
            for (auto& rig : rigs)
                for (int j = 0; j < 8; ++j) rig.joints[size_t(j)]->targetRotation = targetFor(step, j);
        physics.step(0.02f);
        ++step;
    }
    state.counters["rigs"] = n;
}
BENCHMARK(BM_PhysicsStepRigs)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

static void BM_RawBulletStepRigs(benchmark::State& state) {
    const int n = int(state.range(0));
    RawBulletRigs raw(n);
    for (int i = 0; i < 50; ++i) raw.step();
    long step = 0;
    for (auto _ : state) {
        if (step % 20 == 0)
            for (int j = 0; j < 8; ++j) raw.setTarget(j, targetFor(step, j));
        raw.step();
        ++step;
    }
    state.counters["rigs"] = n;
}
BENCHMARK(BM_RawBulletStepRigs)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);

// The whole engine frame around the step (components, write-back, events).
static void BM_FrameWithRigs(benchmark::State& state) {
    const int n = int(state.range(0));
    World world;
    installPhysics(world);
    world.createObject("Ground")->addComponent<PlaneCollider>();
    for (int r = 0; r < n; ++r) buildReferenceRig(world, {float(r % 10) * 1.5f, 0, float(r / 10) * 1.5f}, 1 + r);
    for (int i = 0; i < 50; ++i) world.runFrame(0.02f);
    for (auto _ : state) world.runFrame(0.02f);
}
BENCHMARK(BM_FrameWithRigs)->Arg(10)->Unit(benchmark::kMicrosecond);

// Both worlds stepped alternately in one loop, so machine load hits them alike:
// the counter "ratio" is the component layer's time over bare Bullet's.
static void BM_LayerOverRawBullet(benchmark::State& state) {
    const int n = int(state.range(0));
    World world;
    PhysicsWorld& physics = installPhysics(world);
    world.createObject("Ground")->addComponent<PlaneCollider>();
    std::vector<ReferenceRig> rigs;
    for (int r = 0; r < n; ++r) rigs.push_back(buildReferenceRig(world, {float(r % 10) * 1.5f, 0, float(r / 10) * 1.5f}, 1 + r));
    RawBulletRigs raw(n);
    for (int i = 0; i < 50; ++i) {
        physics.step(0.02f);
        raw.step();
    }
    double layer = 0, bare = 0;
    long step = 0;
    for (auto _ : state) {
        if (step % 20 == 0)
            for (int j = 0; j < 8; ++j) {
                for (auto& rig : rigs) rig.joints[size_t(j)]->targetRotation = targetFor(step, j);
                raw.setTarget(j, targetFor(step, j));
            }
        auto t0 = std::chrono::steady_clock::now();
        physics.step(0.02f);
        auto t1 = std::chrono::steady_clock::now();
        raw.step();
        auto t2 = std::chrono::steady_clock::now();
        layer += std::chrono::duration<double>(t1 - t0).count();
        bare += std::chrono::duration<double>(t2 - t1).count();
        ++step;
    }
    state.counters["ratio"] = bare > 0 ? layer / bare : 0;
    state.counters["layer_us"] = 1e6 * layer / double(step);
    state.counters["bare_us"] = 1e6 * bare / double(step);
}
BENCHMARK(BM_LayerOverRawBullet)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
