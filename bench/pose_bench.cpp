// Cost of drawing bodies between fixed steps: the drawn poses of 100 bodies
// (alone, and each with a child mesh) against reading their current
// poses, and the history's per-step bookkeeping, in the same run.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/world.h"
#include "engine/physics/colliders.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigid_body.h"

namespace {

struct Bodies {
    tp::World world;
    std::vector<tp::Transform*> drawn;  // the bodies and their child meshes
    Bodies(int n, bool withMeshes) {
        tp::installPhysics(world).setGravity({0, -9.81f, 0});
        world.createObject("Ground")->addComponent<tp::PlaneCollider>();
        for (int i = 0; i < n; ++i) {
            tp::GameObject* b = world.createObject("Body");
            b->transform().setPosition({float(i % 10) * 1.5f, 1.0f + float(i / 10), 0});
            b->addComponent<tp::BoxCollider>();
            b->addComponent<tp::RigidBody>();
            drawn.push_back(&b->transform());
            if (!withMeshes) continue;
            tp::GameObject* mesh = world.createObject("Mesh", b);
            mesh->transform().setLocalPosition({0, 0.2f, 0});
            drawn.push_back(&mesh->transform());
        }
        // Steps and frames out of phase, as 60 Hz frames over 50 Hz physics.
        for (int i = 0; i < 7; ++i) world.runFrame(1.0f / 60.0f);
    }
};

void currentPoses(benchmark::State& state) {
    Bodies s(int(state.range(0)), state.range(1) != 0);
    for (auto _ : state) {
        for (tp::Transform* t : s.drawn) {
            tp::Vec3 p = t->position();
            tp::Quat r = t->rotation();
            benchmark::DoNotOptimize(p);
            benchmark::DoNotOptimize(r);
        }
    }
}

void drawnPoses(benchmark::State& state) {
    Bodies s(int(state.range(0)), state.range(1) != 0);
    const tp::PoseHistory& h = s.world.poses();
    for (auto _ : state) {
        for (tp::Transform* t : s.drawn) {
            tp::Pose p = h.drawnPose(*t);
            benchmark::DoNotOptimize(p);
        }
    }
    state.counters["recorded"] = double(h.size());
}

void historyStep(benchmark::State& state) {
    Bodies s(int(state.range(0)), state.range(1) != 0);
    tp::PoseHistory& h = s.world.poses();
    for (auto _ : state) {
        h.stepBegin();
        h.stepEnd();
    }
}

// Once per frame: blending every recorded pose by the frame's fraction.
void historyFrame(benchmark::State& state) {
    Bodies s(int(state.range(0)), false);
    tp::PoseHistory& h = s.world.poses();
    float f = 0;
    for (auto _ : state) {
        h.setFraction(f);
        f = f > 0.9f ? 0.f : f + 0.1f;
    }
}

}  // namespace

// Arguments: bodies, and whether each carries a child mesh.
BENCHMARK(currentPoses)->Args({100, 0})->Args({100, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(drawnPoses)->Args({100, 0})->Args({100, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(historyStep)->Args({100, 0})->Unit(benchmark::kMicrosecond);
BENCHMARK(historyFrame)->Args({100, 0})->Unit(benchmark::kMicrosecond);
