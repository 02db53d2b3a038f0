// Engine overhead of a headless frame, and the cost of many pending delayed calls.
#include <benchmark/benchmark.h>

#include "engine/core/game_object.h"
#include "engine/core/world.h"

using namespace tp;

namespace {
struct Spin : Component {
    float a = 0;
    void update() override { a += 0.01f; }
};
struct Step : Component {
    int n = 0;
    void fixedUpdate() override { ++n; }
};
struct Late : Component {
    float x = 0;
    void lateUpdate() override { x += 1; }
};
struct Idle : Component {};
}  // namespace

// 1,000 objects with three components each (update, fixed step, late update).
static void BM_Frame1000Objects(benchmark::State& state) {
    World w;
    for (int i = 0; i < 1000; ++i) {
        GameObject* o = w.createObject("o" + std::to_string(i));
        o->addComponent<Spin>();
        o->addComponent<Step>();
        o->addComponent<Late>();
    }
    w.runFrame(1.0f / 60.0f);
    for (auto _ : state) w.runFrame(1.0f / 60.0f);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Frame1000Objects)->Unit(benchmark::kMicrosecond);

// 10,000 pending delayed calls, a few of which come due each frame.
static void BM_Frame10000PendingCalls(benchmark::State& state) {
    World w;
    GameObject* o = w.createObject("holder");
    auto* c = o->addComponent<Idle>();
    int fired = 0;
    for (int i = 0; i < 10000; ++i) c->invoke("call", 1000.0f + i * 0.01f, [&fired] { ++fired; });
    for (auto _ : state) {
        w.runFrame(1.0f / 60.0f);
        // keep the queue at 10,000 as calls come due
        if (fired) {
            for (; fired > 0; --fired) c->invoke("call", 100.0f, [&fired] { ++fired; });
        }
    }
    state.counters["pending"] = double(w.timers().pending());
}
BENCHMARK(BM_Frame10000PendingCalls)->Unit(benchmark::kMicrosecond);
