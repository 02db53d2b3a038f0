// The Sandbox, the Showcase and the course drawn at 1280 x 720 through the
// real window and OpenGL (Mesa llvmpipe under Xvfb here), per quality level: quality 0
// (plain: one shadow tap, no highlights, contact darkening, rim light or edge
// smoothing) is the baseline the fuller levels are measured against in the
// same run. Run with
//   LP_NUM_THREADS=2 taskset -c 0,1 xvfb-run -a -s "-screen 0 1280x720x24" bench_render
// Counters: fps; draw calls, scene objects and triangles of the last frame;
// render_cpu_ms, the CPU time per frame of the thread that runs the frame and
// issues the GL calls; all_cpu_ms, that of every thread of the process, which
// with llvmpipe includes its rasteriser threads: the frame's work, steadier
// than the wall-clock time on a busy machine.
#include <benchmark/benchmark.h>

#include <ctime>
#include <memory>

#include "engine/core/application.h"
#include "engine/platform/runtime.h"
#include "engine/render/render_system.h"
#include "game/game_setup.h"
#include "samples/samples.h"

using namespace tp;

namespace {

Runtime& runtime() {
    static std::unique_ptr<Runtime> rt = [] {
        RuntimeOptions o;
        o.quietLog = true;
        auto r = std::make_unique<Runtime>(o);
        registerSamples(r->world());
        tetrapod::registerGame(*r);
        return r;
    }();
    return *rt;
}

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The course ("Levels") shows its first level.
const char* const kScenes[] = {"Sandbox", "Showcase", "Levels"};

void BM_Frame(benchmark::State& state) {
    Runtime& rt = runtime();
    RenderSystem* rs = rt.world().system<RenderSystem>();
    if (!rs || !rs->hasDisplay()) {
        state.SkipWithError("no OpenGL display");
        return;
    }
    const char* scene = kScenes[state.range(0)];
    state.SetLabel(scene);
    rt.world().loadSceneNow(scene);
    QualitySettings::setLevel(int(state.range(1)));
    for (int i = 0; i < 10; ++i) rt.runOneFrame();  // shader compilation, target set-up
    double cpu = 0, all = 0;
    for (auto _ : state) {
        double start = cpuSeconds(CLOCK_THREAD_CPUTIME_ID), startAll = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID);
        rt.runOneFrame();
        cpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - start;
        all += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - startAll;
    }
    state.counters["fps"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    const double frames = double(std::max<int64_t>(state.iterations(), 1));
    state.counters["render_cpu_ms"] = cpu * 1000 / frames;
    state.counters["all_cpu_ms"] = all * 1000 / frames;
    state.counters["draws"] = rs->stats().drawCalls;
    state.counters["objects"] = rs->stats().objects;
    state.counters["triangles"] = rs->stats().triangles;
    state.counters["shadow"] = rs->stats().shadowMapSize;
    state.counters["msaa"] = rs->stats().msaaSamples;
    state.counters["filter"] = rs->stats().edgeFilter ? 1 : 0;
}
BENCHMARK(BM_Frame)
    ->ArgsProduct({{0, 1, 2}, {0, 1, 2, 3}})
    ->ArgNames({"scene", "quality"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(2.0);

}  // namespace
