// Cost of physics snapshots against the step they sit between: eight chairs
// (one of each type) mid-stride on the ground, as a rewind or a late joiner
// would capture them. The baseline is one 0.02 s step of the same scene.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "game/chair/MC_Control.h"
#include "game/content/PhysicsLayers.h"
#include "game/content/chairs/ChairBuilder.h"

namespace {

struct ChairScene {
    tp::World world;
    tp::PhysicsWorld& physics = tetrapod::PhysicsLayers::install(world);
    ChairScene() {
        world.createObject("Ground")->addComponent<tp::PlaneCollider>()->setFriction(0.8f);
        std::vector<tp::GameObject*> chairs;
        for (int type = 0; type < 8; ++type)
            chairs.push_back(tetrapod::spawnChair(world, type, {float(type % 4) * 2.0f, 0, float(type / 4) * 2.0f}));
        world.runFrame(0.02f);
        for (tp::GameObject* c : chairs)
            for (int b : {1, 3, 4, 6}) tetrapod::chairController(*c)->MobileButtonPerformed(b);
        for (int i = 0; i < 30; ++i) world.runFrame(0.02f);
    }
};

void snapshotStep(benchmark::State& state) {
    ChairScene s;
    for (auto _ : state) s.physics.step(0.02f);
    state.counters["bodies"] = double(s.physics.bodyCount());
}

void snapshotSave(benchmark::State& state) {
    ChairScene s;
    for (auto _ : state) {
        tp::PhysicsState saved = s.physics.saveState();
        benchmark::DoNotOptimize(saved.bodies.data());
    }
    state.counters["bodies"] = double(s.physics.bodyCount());
}

void snapshotRestore(benchmark::State& state) {
    ChairScene s;
    const tp::PhysicsState saved = s.physics.saveState();
    std::string error;
    for (auto _ : state)
        if (!s.physics.restoreState(saved, error)) state.SkipWithError(error.c_str());
    state.counters["bodies"] = double(s.physics.bodyCount());
}

// The snapshot to bytes and back, as sent to a late joiner.
void snapshotBytes(benchmark::State& state) {
    ChairScene s;
    const tp::PhysicsState saved = s.physics.saveState();
    std::string error;
    size_t size = 0;
    for (auto _ : state) {
        std::vector<uint8_t> bytes = tp::encodePhysicsState(saved);
        tp::PhysicsState back;
        if (!tp::decodePhysicsState(bytes.data(), bytes.size(), back, error)) state.SkipWithError(error.c_str());
        size = bytes.size();
    }
    state.counters["bytes"] = double(size);
}

// A step right after a sync point: contacts are found afresh, without warm start.
void snapshotStepAfterRestore(benchmark::State& state) {
    ChairScene s;
    const tp::PhysicsState saved = s.physics.saveState();
    std::string error;
    for (auto _ : state) {
        state.PauseTiming();
        s.physics.restoreState(saved, error);
        state.ResumeTiming();
        s.physics.step(0.02f);
    }
}

}  // namespace

BENCHMARK(snapshotStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(snapshotSave)->Unit(benchmark::kMicrosecond);
BENCHMARK(snapshotRestore)->Unit(benchmark::kMicrosecond);
BENCHMARK(snapshotBytes)->Unit(benchmark::kMicrosecond);
BENCHMARK(snapshotStepAfterRestore)->Unit(benchmark::kMicrosecond);
