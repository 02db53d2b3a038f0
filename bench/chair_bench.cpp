// Cost of one fixed step (engine + game) with chairs on flat ground receiving
// input every frame: 1 chair and 10 chairs.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "game/chair/MC_Control.h"
#include "game/content/chairs/ChairBuilder.h"

namespace {
void chairsStepping(benchmark::State& state) {
    const int count = int(state.range(0));
    tp::World world;
    tp::PhysicsWorld& pw = tp::installPhysics(world);
    pw.setGravity({0, -9.81f, 0});
    pw.setSolverIterations(10);
    world.createObject("Ground")->addComponent<tp::PlaneCollider>();
    std::vector<tetrapod::MC_Control*> chairs;
    for (int i = 0; i < count; ++i) {
        tp::GameObject* c = tetrapod::spawnChair(world, i % 7, tp::Vec3{float(i % 5) * 1.5f, 0, float(i / 5) * 1.5f});
        chairs.push_back(tetrapod::chairController(*c));
    }
    // One frame per fixed step, so each iteration is one step plus one frame's game work.
    const float dt = world.time().fixedDeltaTime;
    world.runFrame(dt);
    std::mt19937 rng(7);
    std::vector<std::array<bool, 10>> held(size_t(count), std::array<bool, 10>{});
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            int b = int(rng() % 10);
            auto& h = held[size_t(i)][size_t(b)];
            if (h) chairs[size_t(i)]->MobileButtonRelease(b); else chairs[size_t(i)]->MobileButtonPerformed(b);
            h = !h;
        }
        world.runFrame(dt);
    }
    state.counters["chairs"] = count;
}
}  // namespace

BENCHMARK(chairsStepping)->Arg(1)->Arg(10)->Unit(benchmark::kMicrosecond);
