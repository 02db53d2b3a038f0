// What the chairs' looks cost to draw: the Sandbox at 1280 x 720 through the
// real window and OpenGL (Mesa llvmpipe under Xvfb here) with one chair of
// each type, as it looks (its own merged meshes, `look:1`) and, side by side
// in the same run, with the plain look chairs had before (a box seat, a slab
// backrest, capsule legs, unit primitives; `look:0`). Run with
//   LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" bench_chair_look
// Counters: fps, draw calls, triangles and scene objects of the last frame;
// the chair's distinct meshes and triangles.
#include <benchmark/benchmark.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/core/application.h"
#include "engine/core/world.h"
#include "engine/platform/runtime.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_system.h"
#include "game/content/chairs/ChairBuilder.h"
#include "game/content/chairs/ChairRigs.h"
#include "game/content/sandbox/Sandbox.h"
#include "game/game_setup.h"

using namespace tp;

namespace {

Runtime& runtime() {
    static std::unique_ptr<Runtime> rt = [] {
        RuntimeOptions o;
        o.quietLog = true;
        auto r = std::make_unique<Runtime>(o);
        tetrapod::registerGame(*r);
        r->console().execute("load Sandbox");
        return r;
    }();
    return *rt;
}

void addPrimitive(GameObject& parent, Primitive shape, Vec3 at, Vec3 scale, Color color) {
    GameObject* o = parent.world().createObject("Look", &parent);
    o->transform().setLocalPosition(at);
    o->transform().setLocalScale(scale);
    o->addComponent<MeshRenderer>(shape, color);
}

// Swaps a chair's look for the plain one of unit primitives.
void plainLook(GameObject& chair, const tetrapod::ChairRig& rig) {
    std::vector<GameObject*> looks;
    for (auto* r : chair.getComponentsInChildren<MeshRenderer>()) looks.push_back(&r->gameObject());
    for (GameObject* o : looks) chair.world().destroyImmediate(o);
    GameObject* seat = tetrapod::chairSeat(chair);
    const Vec3 half = rig.seatSize * 0.5f;
    addPrimitive(*seat, Primitive::Box, {}, rig.seatSize, rig.seatColor);
    if (rig.backrestHeight > 0)
        addPrimitive(*seat, Primitive::Box, {0, half.y + rig.backrestHeight / 2, -half.z + 0.0175f},
                     {rig.seatSize.x, rig.backrestHeight, 0.035f}, rig.trimColor);
    for (int k = 0; k < 4; ++k)
        for (const char* seg : {"Upper", "Lower"}) {
            GameObject* s = chair.find("Rig/Leg" + std::to_string(k) + seg);
            float len = seg[0] == 'U' ? rig.upperLength : rig.lowerLength, r = rig.legRadius;
            addPrimitive(*s, Primitive::Capsule, {0, -len / 2, 0}, {2 * r, (len + 2 * r) / 2, 2 * r}, rig.legColor);
        }
}

void BM_SandboxChairFrame(benchmark::State& state) {
    Runtime& rt = runtime();
    RenderSystem* rs = rt.world().system<RenderSystem>();
    if (!rs || !rs->hasDisplay()) {
        state.SkipWithError("no OpenGL display");
        return;
    }
    const int type = int(state.range(0));
    GameObject* chair = tetrapod::Sandbox::respawn(rt.world(), type);
    if (state.range(1) == 0) plainLook(*chair, tetrapod::chairRig(type));
    for (int i = 0; i < 10; ++i) rt.runOneFrame();  // shader compilation, mesh upload
    for (auto _ : state) rt.runOneFrame();
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["draws"] = rs->stats().drawCalls;
    state.counters["triangles"] = rs->stats().triangles;
    state.counters["objects"] = rs->stats().objects;
    // The chair's own share: each distinct mesh is one scene and one shadow draw.
    std::set<const Mesh*> meshes;
    double triangles = 0;
    for (auto* r : chair->getComponentsInChildren<MeshRenderer>()) {
        meshes.insert(r->mesh().get());
        triangles += double(r->mesh()->triangleCount());
    }
    state.counters["chair_meshes"] = double(meshes.size());
    state.counters["chair_triangles"] = triangles;
}
BENCHMARK(BM_SandboxChairFrame)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5, 6, 7}, {0, 1}})
    ->ArgNames({"type", "look"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

}  // namespace
